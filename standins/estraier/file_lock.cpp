/*
 * Takes and releases the lock on a database's lock file, with one implementation per platform:
 * LockFileEx on the file's first byte through a Windows handle, or flock on a POSIX descriptor.
 * Either way, handle_ holds the open file, and the lock lasts only while that file stays open.
 * Releasing, destroying or move-assigning over a FileLock therefore closes it. Acquire drops any
 * lock already held before it tries again.
 */
#include "file_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace estraier_standin {

#if defined(_WIN32)

FileLock::Outcome FileLock::Acquire(const std::string& path, Kind kind, bool wait) {
  // Dropping any earlier lock first means a failed Acquire leaves the object holding none.
  Release();
  // Every opener shares the file; the byte-range lock on its first byte is what excludes.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Outcome::kFailed;
  DWORD flags = kind == Kind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED range = {};
  if (!LockFileEx(file, flags, 0, 1, 0, &range)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    // These errors mean another holder's lock conflicts; any other error is a plain failure.
    return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION || error == ERROR_IO_PENDING
               ? Outcome::kBusy
               : Outcome::kFailed;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return Outcome::kLocked;
}

void FileLock::Release() {
  // Closing the handle releases its lock.
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

#else

FileLock::Outcome FileLock::Acquire(const std::string& path, Kind kind, bool wait) {
  Release();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Outcome::kFailed;
  const int operation = (kind == Kind::kExclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  int result;
  // A signal that interrupts a waiting flock makes it retry instead of failing.
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // errno is read before close, which could overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? Outcome::kBusy : Outcome::kFailed;
  }
  handle_ = fd;
  return Outcome::kLocked;
}

void FileLock::Release() {
  if (handle_ != kNone) close(static_cast<int>(handle_));
  handle_ = kNone;
}

#endif

FileLock::~FileLock() { Release(); }

// A self-move keeps the handle; otherwise the current lock is released, and the source is left
// holding none.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

}  // namespace estraier_standin
