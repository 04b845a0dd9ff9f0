/*
 * Starts estraier-holder as a child process and waits for it, through process handles on Windows
 * and through posix_spawn and waitpid elsewhere, each wait bounded by one minute. Start keeps the
 * child in handle_. Wait reaps it and sets handle_ back to -1, so the destructor only kills a
 * child that was never waited for. WaitForFile lets the two processes signal each other through
 * files.
 */
#include "helper_process.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

constexpr unsigned kPatienceMilliseconds = 60000;

#if defined(_WIN32)
std::string HolderPath() {
  char module[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
  const std::string path(module, length);
  // When the module path holds no separator, find_last_of gives npos and npos + 1 wraps to 0,
  // leaving only the bare program name.
  return path.substr(0, path.find_last_of("\\/") + 1) + "estraier-holder.exe";
}

// One argument of a command line, quoted so that the C run-time's parser gives it back unchanged.
std::string Quote(const std::string& arg) {
  std::string quoted = "\"";
  unsigned backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A run of backslashes before a quote is doubled, and one more escapes the quote, so a\"b
    // becomes "a\\\"b". Before any other character they stay as they are.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}
#else
std::string HolderPath() { return std::string(MAILINDEX_BIN_DIR) + "/estraier-holder"; }
#endif

}  // namespace

bool HelperFileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void SleepMilliseconds(unsigned milliseconds) {
#if defined(_WIN32)
  Sleep(milliseconds);
#else
  usleep(milliseconds * 1000u);
#endif
}

bool WaitForFile(const std::string& path) {
  // Polls every 10 ms, up to 6000 times, then looks once more after the last sleep.
  for (unsigned waited = 0; waited < kPatienceMilliseconds; waited += 10) {
    if (HelperFileExists(path)) return true;
    SleepMilliseconds(10);
  }
  return HelperFileExists(path);
}

#if defined(_WIN32)

bool HelperProcess::Start(const std::vector<std::string>& args) {
  std::string commandLine = Quote(HolderPath());
  for (const auto& arg : args) commandLine += " " + Quote(arg);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  handle_ = reinterpret_cast<long long>(process.hProcess);
  return true;
}

int HelperProcess::Wait() {
  if (handle_ == -1) return -1;
  const HANDLE process = reinterpret_cast<HANDLE>(handle_);
  DWORD code = 0;
  const bool ended = WaitForSingleObject(process, kPatienceMilliseconds) == WAIT_OBJECT_0;
  // A child still running after the minute is terminated with code 99, and the call reports -1,
  // not that code.
  if (!ended) TerminateProcess(process, 99);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  handle_ = -1;
  return ended ? static_cast<int>(code) : -1;
}

HelperProcess::~HelperProcess() {
  if (handle_ == -1) return;
  const HANDLE process = reinterpret_cast<HANDLE>(handle_);
  TerminateProcess(process, 99);
  WaitForSingleObject(process, kPatienceMilliseconds);
  CloseHandle(process);
}

#else

bool HelperProcess::Start(const std::vector<std::string>& args) {
  const std::string program = HolderPath();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  handle_ = pid;
  return true;
}

int HelperProcess::Wait() {
  if (handle_ == -1) return -1;
  const pid_t pid = static_cast<pid_t>(handle_);
  int status = 0;
  for (unsigned waited = 0;; waited += 10) {
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop sleeps 10 ms between
    // polls.
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    // On a waitpid error or after the minute, the child is killed and reaped so that no zombie
    // remains.
    if (ended < 0 || waited >= kPatienceMilliseconds) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      handle_ = -1;
      return -1;
    }
    SleepMilliseconds(10);
  }
  handle_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HelperProcess::~HelperProcess() {
  if (handle_ == -1) return;
  // Kills and reaps here so that a helper never outlives a test that skipped Wait.
  kill(static_cast<pid_t>(handle_), SIGKILL);
  int status = 0;
  waitpid(static_cast<pid_t>(handle_), &status, 0);
}

#endif
