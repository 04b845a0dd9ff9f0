// The dates of the query language: a day, a month or a year of the local calendar, or a time counted back from
// now, as a span of instants that the full-text library compares with the messages' own dates (each in its time
// zone) as seconds since 1970.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "query_language.h"

namespace corvidex_search {

// A span of time from start (included) to end (excluded); no end for spans counted back from now.
struct DateSpan {
  long long start = 0;           // seconds since 1970-01-01 UTC
  std::optional<long long> end;  // the same; nothing: open
};

// The span of a date value: "2009-08-14", "2009/8/14", "2009年8月14日" (a local day); "2009-08", "2009/08",
// "2009年8月" (a month); "2009", "2009年" (a year); "today", "今日", "yesterday", "昨日" (local days); "7d", "2w",
// "3m", "1y" (from the start of the local day that many days, weeks, months or years before today, with no end).
// Letter case is ignored. Years run from 1000 to 9999 (a count that reaches back before 1000 is no date); counts
// from 1 to 9999 (days up to 99999). Nothing for
// anything else, e.g. "2009-13" or "2009-02-30".
std::optional<DateSpan> ReadDateSpan(std::string_view value, const QueryClock& clock);

// An instant as the library's date form in the local time zone, e.g. "2009-08-14T00:00:00+09:00".
std::string LibraryDate(long long instant, int utcOffsetMinutes);

// The local day of an instant, "2009-08-14".
std::string LocalDay(long long instant, int utcOffsetMinutes);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (month 1 to 12).
long long DaysFromCivil(long long year, unsigned month, unsigned day);

}  // namespace corvidex_search
