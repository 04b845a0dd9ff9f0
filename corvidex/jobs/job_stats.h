// Measurements of the last job, in builds with CORVIDEX_TICK_STATS only (for the benchmark): how often the job
// yielded, how long it waited for the dialog's ticks, how long it spent in the full-text library, in the client's
// API (and the client's folder tree), and in bringing the dialog's controls up to date. The rest of the job's time
// is the plug-in's own.
#pragma once

#ifdef CORVIDEX_TICK_STATS
#include <windows.h>

struct JobStats {
  unsigned yields = 0;
  double tickWaitMilliseconds = 0;
  // The part of the waits spent at the first yield in each folder: the client then shows the folder the job has
  // just selected (its message list is loaded and painted), which is the client's work, not the dialog's.
  double newFolderWaitMilliseconds = 0;
  double databaseMilliseconds = 0;
  double dialogMilliseconds = 0;
  double clientMilliseconds = 0;
  // The longest the job kept the thread between two turns of the dialog: how long the dialog could not answer.
  unsigned longestRunMilliseconds = 0;
};

// The figures of the job under way; a launch resets them.
JobStats& CurrentJobStats();

// Adds the time from its construction to its destruction to a total in milliseconds.
class StopWatch {
 public:
  explicit StopWatch(double& totalMilliseconds) : m_total(totalMilliseconds) { QueryPerformanceCounter(&m_start); }
  ~StopWatch() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    m_total += 1000.0 * static_cast<double>(now.QuadPart - m_start.QuadPart) / static_cast<double>(frequency.QuadPart);
  }
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

 private:
  double& m_total;
  LARGE_INTEGER m_start;
};

#define CORVIDEX_TIME_DATABASE StopWatch databaseStopWatch(CurrentJobStats().databaseMilliseconds)
#define CORVIDEX_TIME_DIALOG StopWatch dialogStopWatch(CurrentJobStats().dialogMilliseconds)
#define CORVIDEX_TIME_CLIENT StopWatch clientStopWatch(CurrentJobStats().clientMilliseconds)
#else
#define CORVIDEX_TIME_DATABASE static_cast<void>(0)
#define CORVIDEX_TIME_DIALOG static_cast<void>(0)
#define CORVIDEX_TIME_CLIENT static_cast<void>(0)
#endif
