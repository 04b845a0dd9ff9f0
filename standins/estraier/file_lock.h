// The lock that a database's opener holds on its lock file: shared for readers, exclusive for a writer. The system
// releases it when the process ends in any way, so a killed process never leaves a lock behind.
#pragma once

#include <cstdint>
#include <string>

namespace estraier_standin {

class FileLock {
 public:
  enum class Kind { kShared, kExclusive };
  enum class Outcome { kLocked, kBusy, kFailed };

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when missing and locks it. With wait, waits until the lock can be had; without it, gives
  // kBusy at once when another holder's lock conflicts. kFailed when the file cannot be made or locked at all.
  Outcome Acquire(const std::string& path, Kind kind, bool wait);
  void Release();

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;  // a file handle (Windows) or descriptor
};

}  // namespace estraier_standin
