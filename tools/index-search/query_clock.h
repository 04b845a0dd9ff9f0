// The clock that a query is read with, from the system's time and time zone.
#pragma once

#include "query_language.h"

namespace corvidex_search {

// Now, and the local time zone's offset from UTC at this moment (summer time included).
QueryClock CurrentQueryClock();

}  // namespace corvidex_search
