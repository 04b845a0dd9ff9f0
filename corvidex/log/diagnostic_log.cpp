#include "log/diagnostic_log.h"

#include <locale>
#include <memory>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

namespace {
// The name of the Japanese locale differs between platforms; the stream library may know none of them.
#if defined(_WIN32)
constexpr const char* kJapaneseLocaleNames[] = {"japanese"};
#else
constexpr const char* kJapaneseLocaleNames[] = {"ja_JP.UTF-8", "ja_JP.utf8", "ja_JP"};
#endif

std::locale JapaneseOrClassicLocale() {
  for (const char* name : kJapaneseLocaleNames) {
    try {
      return std::locale(name);
    } catch (const std::runtime_error&) {
      // Not known here: try the next name.
    }
  }
  return std::locale::classic();
}

// The log switch: built in and on.
constexpr bool kLogEnabled = true;

// Lines come from the client's thread (jobs, faults of the quiet updates) and from the quiet updates' writer thread
// (what the message reader noticed): one line is written whole before the next begins. The Windows flavours use a
// slim reader/writer lock, which needs no set-up or clean-up (mingw's win32 thread model has no std::mutex).
class CLineLock {
 public:
#if defined(_WIN32)
  void lock() { AcquireSRWLockExclusive(&m_lock); }
  void unlock() { ReleaseSRWLockExclusive(&m_lock); }

 private:
  SRWLOCK m_lock = SRWLOCK_INIT;
#else
  void lock() { m_lock.lock(); }
  void unlock() { m_lock.unlock(); }

 private:
  std::mutex m_lock;
#endif
};

CLineLock& LogLineLock() {
  static CLineLock lock;
  return lock;
}

// Holds the log's line lock for its lifetime.
class CLineLockHolder {
 public:
  explicit CLineLockHolder(CLineLock& lock) : m_lock(lock) { m_lock.lock(); }
  ~CLineLockHolder() { m_lock.unlock(); }
  CLineLockHolder(const CLineLockHolder&) = delete;
  CLineLockHolder& operator=(const CLineLockHolder&) = delete;

 private:
  CLineLock& m_lock;
};
}  // namespace

bool CDiagnosticLog::Open(const std::string& path) {
  if (path.empty()) return false;
  m_path = path;
  if (m_stream.is_open()) m_stream.close();
  m_stream.imbue(JapaneseOrClassicLocale());
  // Append mode creates a missing file and keeps existing text; the run-time library opens it without denying
  // other processes reading or writing. A failed open is left alone: no second attempt with another mode.
  m_stream.open(path, std::ios::out | std::ios::app);
  return true;
}

void CDiagnosticLog::WriteLine(std::string_view line) {
  CLineLockHolder holder(LogLineLock());
  WriteLineLocked(line);
}

void CDiagnosticLog::WriteLineLocked(std::string_view line) {
  if (!m_stream.is_open()) return;
  // Text mode turns the line feed into the platform's line end.
  m_stream.write(line.data(), static_cast<std::streamsize>(line.size()));
  m_stream.put('\n');
  m_stream.flush();
}

namespace {
// The plug-in's one log; empty until started.
std::unique_ptr<CDiagnosticLog>& PluginLog() {
  static std::unique_ptr<CDiagnosticLog> log;
  return log;
}
}  // namespace

bool StartDiagnosticLog(const char* path) {
  LogLineLock();  // made here, on the client's thread, before any other thread may write a line
  std::unique_ptr<CDiagnosticLog>& log = PluginLog();
  if (!kLogEnabled || log) return true;
  log = std::make_unique<CDiagnosticLog>();
  return log->Open(path ? path : "");
}

void LogDiagnostic(std::string_view line) {
  if (const std::unique_ptr<CDiagnosticLog>& log = PluginLog()) log->WriteLine(line);
}

std::string DiagnosticLogPath() {
  const std::unique_ptr<CDiagnosticLog>& log = PluginLog();
  return log && log->IsOpen() ? log->Path() : std::string();
}
