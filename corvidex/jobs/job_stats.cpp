/*
 * Keeps the one JobStats, made on first use, that the timing macros add to.
 */
#include "jobs/job_stats.h"

#ifdef CORVIDEX_TICK_STATS
JobStats& CurrentJobStats() {
  static JobStats stats;
  return stats;
}
#endif
