/*
 * Keeps one process-wide set of the full paths of the database folders being held, guarded by one
 * lock, so ProcessOpenMark::Take refuses a folder already held. FullPath turns different spellings
 * of one folder into the same key: realpath on POSIX, and on Windows GetFullPathNameA,
 * upper-cased, without trailing separators.
 */
#include "process_opens.h"

#include <set>

#if defined(_WIN32)
#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#include <mutex>
#endif

namespace estraier_standin {
namespace {

std::set<std::string>& OpenFolders() {
  static std::set<std::string> folders;
  return folders;
}

#if defined(_WIN32)
// A slim reader/writer lock needs no set-up (mingw's win32 thread model has no std::mutex).
SRWLOCK tableLock = SRWLOCK_INIT;
struct TableGuard {
  TableGuard() { AcquireSRWLockExclusive(&tableLock); }
  ~TableGuard() { ReleaseSRWLockExclusive(&tableLock); }
};
std::string FullPath(const std::string& directory) {
  char full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(directory.c_str(), sizeof full, full, nullptr);
  // Zero means failure and a length at or above the buffer size means it did not fit; both give an
  // empty key, which Take refuses.
  if (length == 0 || length >= sizeof full) return {};
  std::string path(full, length);
  CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));  // names differ in case only: the same folder
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}
#else
std::mutex tableMutex;
struct TableGuard {
  std::lock_guard<std::mutex> guard{tableMutex};
};
std::string FullPath(const std::string& directory) {
  char full[PATH_MAX];
  // realpath resolves symbolic links and fails for a folder that does not exist.
  return realpath(directory.c_str(), full) ? std::string(full) : std::string();
}
#endif

}  // namespace

bool ProcessOpenMark::Take(const std::string& directory) {
  // A mark holds at most one folder, so the previous one is let go first.
  Release();
  std::string key = FullPath(directory);
  if (key.empty()) return false;
  TableGuard guard;
  // insert reports an existing key through .second, which means another mark holds this folder.
  if (!OpenFolders().insert(key).second) return false;
  key_ = std::move(key);
  return true;
}

void ProcessOpenMark::Release() {
  if (key_.empty()) return;
  TableGuard guard;
  OpenFolders().erase(key_);
  key_.clear();
}

}  // namespace estraier_standin
