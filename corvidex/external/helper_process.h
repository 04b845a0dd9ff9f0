// One run of the helper program that reads an attachment outside the client's process: started in its own job
// object, waited for in short slices, killed when it passes its time or memory limit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct HelperLimits {
  unsigned timeLimitMilliseconds = 30'000;
  std::uint64_t memoryLimitBytes = std::uint64_t{256} << 20;
};

enum class HelperEnd {
  kExited,       // ended by itself (a crash included): exitCode says how
  kTimedOut,     // killed at the time limit
  kMemoryLimit,  // killed at the memory limit
  kCancelled,    // killed because the caller stopped waiting (an index job the user aborted)
  kNotStarted,   // no job object, no process, or it could not be put into the job: error says why
};

struct HelperRun {
  HelperEnd end = HelperEnd::kNotStarted;
  unsigned exitCode = 0;
  // kNotStarted for a reason that every later start would meet too: the program is missing or cannot run, or
  // the client's process is in a job that does not let it have one of its own.
  bool startFailed = false;
  std::string error;
};

// How often a waiting caller gets the thread back, in milliseconds.
inline constexpr unsigned kHelperWaitSliceMilliseconds = 50;

// Runs program with folder (no trailing backslash) as its one argument and its working folder, and waits for it.
// yield, when given, is called after each slice of the wait that the helper has not ended in (an index job
// hands the thread to its progress dialog there); false from it ends the wait and the helper. The time limit
// counts the time spent in yield too.
HelperRun RunHelper(const std::wstring& program, const std::wstring& folder, const HelperLimits& limits,
                    const std::function<bool()>& yield);
