/*
 * Confines a helper process in a job object: Create makes the job, sets its limits and ties an
 * optional completion port to it; Assign puts a started process in; Terminate ends every process
 * in it; MemoryLimitReported drains the port for memory-limit messages. Create must succeed first,
 * since the others act on the job handle it stores. ProcessMemory reads one process's memory for a
 * caller that checks the limit itself.
 */
#include "external/job_object.h"

#include <psapi.h>

namespace {

// Processes of a read: the helper, a converter, and whatever a converter runs in turn.
constexpr DWORD kMaxActiveProcesses = 8;

using GetProcessMemoryInfoFunction = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

}  // namespace

bool CJobObject::Create(std::uint64_t memoryLimitBytes) {
  m_job.Reset(CreateJobObjectW(nullptr, nullptr));
  if (!m_job.IsValid()) {
    m_error = "could not make a job object (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // Kill-on-close ends the processes with the job handle; die-on-unhandled-exception ends a
  // crashing process instead of showing a fault box; the active-process limit fails any start
  // beyond kMaxActiveProcesses.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                            JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
  limits.BasicLimitInformation.ActiveProcessLimit = kMaxActiveProcesses;
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(memoryLimitBytes);
  if (!SetInformationJobObject(m_job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    m_error = "could not set the limits of a job object (error " + std::to_string(GetLastError()) + ")";
    // A failed Create keeps no job without limits.
    m_job.Reset();
    return false;
  }
  // Nice to have: a system that lacks them still holds the helper to the limits above.
  JOBOBJECT_BASIC_UI_RESTRICTIONS restrictions{};
  restrictions.UIRestrictionsClass = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                                     JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                                     JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                                     JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
  SetInformationJobObject(m_job.Get(), JobObjectBasicUIRestrictions, &restrictions, sizeof restrictions);
  // When the port cannot be made or tied to the job, m_port stays invalid and MemoryLimitReported
  // answers false.
  m_port.Reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (m_port.IsValid()) {
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = m_job.Get();
    association.CompletionPort = m_port.Get();
    if (!SetInformationJobObject(m_job.Get(), JobObjectAssociateCompletionPortInformation, &association,
                                 sizeof association)) {
      m_port.Reset();
    }
  }
  return true;
}

bool CJobObject::Assign(HANDLE process) {
  if (AssignProcessToJobObject(m_job.Get(), process)) return true;
  m_error = "could not put the reader into its job object (error " + std::to_string(GetLastError()) + ")";
  return false;
}

void CJobObject::Terminate(UINT exitCode) { TerminateJobObject(m_job.Get(), exitCode); }

bool CJobObject::MemoryLimitReported() {
  if (!m_port.IsValid()) return false;
  bool reported = false;
  DWORD message = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED detail = nullptr;
  // With a zero timeout the call fails at once on an empty queue, so the loop empties it and
  // discards other messages; each report is seen by one call only.
  while (GetQueuedCompletionStatus(m_port.Get(), &message, &key, &detail, 0)) {
    if (message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT) reported = true;
  }
  return reported;
}

std::uint64_t ProcessMemory(HANDLE process) {
  // In kernel32 from Windows 7 on; psapi.dll before, which the plug-in does not import.
  static const auto getInfo = reinterpret_cast<GetProcessMemoryInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "K32GetProcessMemoryInfo")));
  // The function is looked up once, on the first call; without it every call gives 0.
  if (!getInfo) return 0;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!getInfo(process, reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters), sizeof counters)) return 0;
  // The largest figure counts: 100 MiB pagefile use, 120 MiB private use and 80 MiB working set
  // give 120 MiB.
  std::uint64_t memory = counters.PagefileUsage;
  if (counters.PrivateUsage > memory) memory = counters.PrivateUsage;
  if (counters.WorkingSetSize > memory) memory = counters.WorkingSetSize;
  return memory;
}
