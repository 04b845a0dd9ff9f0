// The spans of the query language's dates where the calendar is awkward: months counted back into a shorter month,
// leap days, the edges of the years and counts taken, and local days near midnight.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "query_dates.h"

namespace corvidex_search {
namespace {

constexpr int kJapan = 540;

std::string StartOf(const char* value, const QueryClock& clock) {
  const std::optional<DateSpan> span = ReadDateSpan(value, clock);
  return span ? LibraryDate(span->start, clock.utcOffsetMinutes) : "none";
}

TEST(QueryDates, CountingBackKeepsTheDayOfTheMonthWhereTheMonthHasIt) {
  const QueryClock may31{1243738800, kJapan};  // 2009-05-31 12:00 in Japan
  EXPECT_EQ(StartOf("3m", may31), "2009-02-28T00:00:00+09:00");
  EXPECT_EQ(StartOf("1m", may31), "2009-04-30T00:00:00+09:00");
  EXPECT_EQ(StartOf("12m", may31), "2008-05-31T00:00:00+09:00");
  const QueryClock leapDay{1204254000, kJapan};  // 2008-02-29 12:00 in Japan
  EXPECT_EQ(StartOf("1y", leapDay), "2007-02-28T00:00:00+09:00");
  EXPECT_EQ(StartOf("1d", leapDay), "2008-02-28T00:00:00+09:00");
}

TEST(QueryDates, TodayIsTheLocalDayNotTheUtcOne) {
  // 2009-08-19T23:30:00Z is already the 20th in Japan and still the 19th in New York.
  const long long lateUtc = 1250724600;
  EXPECT_EQ(StartOf("today", QueryClock{lateUtc, kJapan}), "2009-08-20T00:00:00+09:00");
  EXPECT_EQ(StartOf("today", QueryClock{lateUtc, -300}), "2009-08-19T00:00:00-05:00");
  EXPECT_EQ(StartOf("today", QueryClock{lateUtc, 0}), "2009-08-19T00:00:00+00:00");
}

TEST(QueryDates, ValuesOutsideTheirRangesAreNoDates) {
  const QueryClock clock{1250737200, kJapan};
  const char* refused[] = {
      "999", "10000", "2009-0-1", "2009-1-32", "2009-1-1-1", "0d",       "100000d", "10000m",          "7x", "d", "-7d",
      "+7d", "7",     "2009-",    "2009--01",  "2009年x",    "tomorrow", "",        "2009-08-14T10:00"};
  for (const char* value : refused) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(ReadDateSpan(value, clock).has_value());
  }
  EXPECT_EQ(StartOf("1000", clock), "1000-01-01T00:00:00+09:00");
  EXPECT_EQ(StartOf("9999/12/31", clock), "9999-12-31T00:00:00+09:00");
  EXPECT_EQ(StartOf("99999d", clock), "1735-11-06T00:00:00+09:00");
  EXPECT_EQ(StartOf("1009y", clock), "1000-08-20T00:00:00+09:00");
  EXPECT_FALSE(ReadDateSpan("1010y", clock).has_value());  // the year 999
  EXPECT_EQ(StartOf("TODAY", clock), "2009-08-20T00:00:00+09:00");
}

}  // namespace
}  // namespace corvidex_search
