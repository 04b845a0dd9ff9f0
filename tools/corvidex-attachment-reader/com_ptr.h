// COM on the helper's thread: the apartment for the life of an object, and interface pointers released by their
// owners.
#pragma once

#include <objbase.h>

#include <utility>

// COM initialised on the calling thread (a single-threaded apartment: most document filters are written for one)
// for the life of this object.
class CComApartment {
 public:
  CComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~CComApartment() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  CComApartment(const CComApartment&) = delete;
  CComApartment& operator=(const CComApartment&) = delete;
  HRESULT Result() const { return m_result; }

 private:
  HRESULT m_result;
};

// One reference to an interface, released when its owner goes.
template <typename T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(const CComPtr&) = delete;
  CComPtr& operator=(const CComPtr&) = delete;
  CComPtr(CComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != &other) {
      Release();
      m_pointer = std::exchange(other.m_pointer, nullptr);
    }
    return *this;
  }
  ~CComPtr() { Release(); }

  T* Get() const { return m_pointer; }
  T* operator->() const { return m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }
  // Where a function that hands out a reference puts it; the reference held before is released first.
  T** Put() {
    Release();
    return &m_pointer;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  template <typename Other>
  HRESULT QueryInterface(CComPtr<Other>& other) const {
    return m_pointer->QueryInterface(__uuidof(Other), other.PutVoid());
  }

 private:
  void Release() {
    if (m_pointer) std::exchange(m_pointer, nullptr)->Release();
  }

  T* m_pointer = nullptr;
};
