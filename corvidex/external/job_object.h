// A job object that holds the helper reading one attachment and every process it starts: each process is limited
// in the memory it may commit, none may show a fault box or touch other programs' windows, and all of them are
// killed when the job is closed, so that nothing the helper started outlives the read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "external/kernel_handle.h"

class CJobObject {
 public:
  // False when the job cannot be made or its limits cannot be set (the reason is then in Error()): the helper must
  // then not run at all.
  bool Create(std::uint64_t memoryLimitBytes);
  bool Assign(HANDLE process);
  void Terminate(UINT exitCode);
  // True once the system has said that a process of the job reached the memory limit (its allocations then fail).
  bool MemoryLimitReported();

  const std::string& Error() const { return m_error; }

 private:
  CKernelHandle m_port;  // the job's notifications; closed after the job, which is closed first
  CKernelHandle m_job;
  std::string m_error;
};

// The memory a process holds as far as the system tells another process: the larger of its commit charge and its
// working set; 0 when not known. Where the system does not hold a job's processes to its memory limit, the waiting
// client compares this with the limit itself.
std::uint64_t ProcessMemory(HANDLE process);
