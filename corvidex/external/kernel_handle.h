// Ownership of a kernel handle (process, job, file, event, completion port): closed exactly once, when its owner
// goes.
#pragma once

#include <windows.h>

#include <utility>

class CKernelHandle {
 public:
  CKernelHandle() = default;
  explicit CKernelHandle(HANDLE handle) : m_handle(handle) {}
  CKernelHandle(const CKernelHandle&) = delete;
  CKernelHandle& operator=(const CKernelHandle&) = delete;
  CKernelHandle(CKernelHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  CKernelHandle& operator=(CKernelHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  ~CKernelHandle() { Reset(); }

  // Both failure values of the API (NULL and INVALID_HANDLE_VALUE) count as no handle.
  bool IsValid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }
  void Reset(HANDLE handle = nullptr) {
    if (IsValid()) CloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  HANDLE m_handle = nullptr;
};
