/*
 * Reads the current time and derives the local UTC offset. The same instant is broken down as
 * local and as UTC time, each is counted as if it were UTC, and the difference is taken in
 * minutes.
 */
#include "query_clock.h"

#include <ctime>

namespace corvidex_search {

namespace {

// Seconds of a broken-down time counted as if it were UTC.
long long SecondsOf(const std::tm& t) {
  long long y = t.tm_year + 1900LL;
  const unsigned m = static_cast<unsigned>(t.tm_mon + 1);
  // Years are counted from March so that February's leap day ends the year; 1970-01-01T00:00:00
  // counts as 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(t.tm_mday) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + static_cast<long long>(doe) - 719468;
  return days * 86400 + t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
}

}  // namespace

QueryClock CurrentQueryClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{}, utc{};
#if defined(_WIN32)
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
#else
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
#endif
  return QueryClock{static_cast<long long>(now), static_cast<int>((SecondsOf(local) - SecondsOf(utc)) / 60)};
}

}  // namespace corvidex_search
