#include "external/helper_process.h"

#include <windows.h>

#include "external/job_object.h"
#include "external/kernel_handle.h"

namespace {

// How long a killed process is given to be gone before its files are removed.
constexpr DWORD kKilledProcessWaitMilliseconds = 5000;

std::wstring QuotedArgument(const std::wstring& text) { return L"\"" + text + L"\""; }

struct StartedProcess {
  CKernelHandle process;
  CKernelHandle thread;
};

// The helper starts suspended, so that it runs no instruction outside its job. It asks to leave a job that the
// client may run in (a launcher's), so that its own limits hold; where that job does not allow it, it starts inside
// it and the system nests the two (Windows 8 on).
bool StartSuspended(const std::wstring& program, const std::wstring& folder, StartedProcess& started, DWORD& error) {
  std::wstring commandLine = QuotedArgument(program) + L" " + QuotedArgument(folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS;
  for (const DWORD breakaway : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}}) {
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags | breakaway, nullptr,
                       folder.c_str(), &startup, &info)) {
      started.process.Reset(info.hProcess);
      started.thread.Reset(info.hThread);
      return true;
    }
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED) return false;
  }
  return false;
}

}  // namespace

HelperRun RunHelper(const std::wstring& program, const std::wstring& folder, const HelperLimits& limits,
                    const std::function<bool()>& yield) {
  HelperRun run;
  CJobObject job;
  if (!job.Create(limits.memoryLimitBytes)) {
    run.error = job.Error();
    return run;
  }
  StartedProcess started;
  DWORD error = 0;
  if (!StartSuspended(program, folder, started, error)) {
    run.startFailed = true;
    run.error = "could not start the reader program (error " + std::to_string(error) + ")";
    return run;
  }
  if (!job.Assign(started.process.Get())) {
    TerminateProcess(started.process.Get(), ERROR_ACCESS_DENIED);
    WaitForSingleObject(started.process.Get(), kKilledProcessWaitMilliseconds);
    run.startFailed = true;  // the client's own job forbids nesting (before Windows 8): every start would fail alike
    run.error = job.Error();
    return run;
  }
  ResumeThread(started.thread.Get());
  started.thread.Reset();

  const ULONGLONG deadline = GetTickCount64() + ULONGLONG{limits.timeLimitMilliseconds};
  bool memoryReported = false;
  for (;;) {
    const DWORD waited = WaitForSingleObject(started.process.Get(), kHelperWaitSliceMilliseconds);
    memoryReported = job.MemoryLimitReported() || memoryReported;
    if (waited != WAIT_TIMEOUT) break;
    if (memoryReported || ProcessMemory(started.process.Get()) > limits.memoryLimitBytes) {
      run.end = HelperEnd::kMemoryLimit;
      break;
    }
    if (GetTickCount64() >= deadline) {
      run.end = HelperEnd::kTimedOut;
      break;
    }
    if (yield && !yield()) {
      run.end = HelperEnd::kCancelled;
      break;
    }
  }
  if (run.end == HelperEnd::kNotStarted) {
    DWORD exitCode = 0;
    GetExitCodeProcess(started.process.Get(), &exitCode);
    run.exitCode = exitCode;
    // A process whose allocation failed at the limit may have ended by itself, failing or crashing.
    run.end = memoryReported ? HelperEnd::kMemoryLimit : HelperEnd::kExited;
    job.Terminate(ERROR_CANCELLED);  // anything the helper left running
    return run;
  }
  job.Terminate(run.end == HelperEnd::kTimedOut      ? WAIT_TIMEOUT
                : run.end == HelperEnd::kMemoryLimit ? ERROR_NOT_ENOUGH_MEMORY
                                                     : ERROR_CANCELLED);
  WaitForSingleObject(started.process.Get(), kKilledProcessWaitMilliseconds);
  return run;
}
