// The probe's window on the memory of the search window's process: list views and rich edits answer questions
// through pointers, which must point into the process that owns them.
#pragma once

#include <windows.h>

#include <cstddef>

// Memory in the window's process, for the messages whose arguments point to memory.
class CRemoteMemory {
 public:
  CRemoteMemory(HWND window, std::size_t size) : m_size(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (m_process) m_memory = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~CRemoteMemory() {
    if (m_memory) VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
    if (m_process) CloseHandle(m_process);
  }
  CRemoteMemory(const CRemoteMemory&) = delete;
  CRemoteMemory& operator=(const CRemoteMemory&) = delete;

  bool Ok() const { return m_memory != nullptr; }
  char* Address(std::size_t offset = 0) const { return static_cast<char*>(m_memory) + offset; }
  bool Write(std::size_t offset, const void* data, std::size_t size) const {
    return WriteProcessMemory(m_process, Address(offset), data, size, nullptr) != FALSE;
  }
  bool Read(std::size_t offset, void* data, std::size_t size) const {
    return ReadProcessMemory(m_process, Address(offset), data, size, nullptr) != FALSE;
  }

 private:
  std::size_t m_size;
  HANDLE m_process = nullptr;
  void* m_memory = nullptr;
};
