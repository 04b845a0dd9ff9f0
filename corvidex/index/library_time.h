// The full-text library's share of a job, measured in builds with CORVIDEX_TICK_STATS only (the job benchmark).
#pragma once

#ifdef CORVIDEX_TICK_STATS
#include "jobs/job_stats.h"
#define CORVIDEX_TIME_LIBRARY CORVIDEX_TIME_DATABASE
#else
#define CORVIDEX_TIME_LIBRARY static_cast<void>(0)
#endif
