/*
 * Reads date values into spans of instants and writes instants back in the library's date form.
 * ReadDateSpan tries named days first, then a count back from today, then a calendar date. Each
 * path finds a local day number through the civil-day conversions and turns it into an instant
 * with the clock's offset, and the result is held to the years 1000 to 9999. LibraryDate goes the
 * other way, through the offset to a civil day and a time of day.
 */
#include "query_dates.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <vector>

#include "query_text.h"
#include "query_vocabulary.h"

namespace corvidex_search {

// Years start in March, so February and any leap day close the year, and a 400-year era holds
// 146097 days. Example for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
// 4*146097 + 135080 - 719468 = 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

namespace {

constexpr long long kDay = 86400;

struct CivilDay {
  long long year;
  unsigned month;
  unsigned day;
};

// The inverse of DaysFromCivil, using the same March-based year: 0 gives 1970-01-01, and negative
// counts are floored into the earlier era.
CivilDay CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// Rounds toward minus infinity where / rounds toward zero. FloorDiv(-1, 86400) is -1, so an
// instant just before 1970 falls on 1969-12-31.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Taken as the gap to the first of the next month, so a leap February comes out as 29 with no rule
// of its own.
unsigned DaysInMonth(long long year, unsigned month) {
  const unsigned next = month == 12 ? 1 : month + 1;
  return static_cast<unsigned>(DaysFromCivil(month == 12 ? year + 1 : year, next, 1) - DaysFromCivil(year, month, 1));
}

// The instant at which a local day begins.
long long StartOfLocalDay(long long days, const QueryClock& clock) {
  // A local midnight lies offset minutes earlier in UTC: with +09:00, day 0 begins at -32400.
  return days * kDay - static_cast<long long>(clock.utcOffsetMinutes) * 60;
}

long long LocalToday(const QueryClock& clock) {
  return FloorDiv(clock.nowUtcSeconds + static_cast<long long>(clock.utcOffsetMinutes) * 60, kDay);
}

// The numbers of a value such as "2009-08-14", "2009/8" or "2009年8月14日": one to three runs of ASCII digits
// parted by '-', '/', '.' or 年 and 月 (日 may end it). Nothing for any other character.
std::optional<std::vector<long long>> DateNumbers(std::string_view value) {
  static constexpr std::string_view kYearMark = "\xE5\xB9\xB4", kMonthMark = "\xE6\x9C\x88", kDayMark = "\xE6\x97\xA5";
  std::vector<long long> numbers;
  std::size_t pos = 0;
  while (true) {
    const std::size_t start = pos;
    while (pos < value.size() && value[pos] >= '0' && value[pos] <= '9') ++pos;
    // An empty run or a run of more than five digits gives nothing, so "2009--1" and "123456" are
    // refused.
    if (pos == start || pos - start > 5) return std::nullopt;
    long long number = 0;
    std::from_chars(value.data() + start, value.data() + pos, number);
    numbers.push_back(number);
    if (numbers.size() > 3) return std::nullopt;
    if (pos == value.size()) return numbers;
    const std::string_view rest = value.substr(pos);
    // A mark that ends the value closes it. The day mark is accepted only there, so "2009年8月14日"
    // reads {2009, 8, 14}.
    if (rest == kYearMark || rest == kMonthMark || rest == kDayMark) return numbers;
    if (rest[0] == '-' || rest[0] == '/' || rest[0] == '.') {
      ++pos;
    } else if (rest.starts_with(kYearMark) || rest.starts_with(kMonthMark)) {
      // Steps by the year mark's length for either mark; both marks are three bytes.
      pos += kYearMark.size();
    } else {
      return std::nullopt;
    }
  }
}

std::optional<DateSpan> CalendarSpan(const std::vector<long long>& numbers, const QueryClock& clock) {
  const long long year = numbers[0];
  // The year is checked first, so "999" or "10000" is no date, whatever follows it.
  if (year < 1000 || year > 9999) return std::nullopt;
  if (numbers.size() == 1) {
    return DateSpan{StartOfLocalDay(DaysFromCivil(year, 1, 1), clock),
                    StartOfLocalDay(DaysFromCivil(year + 1, 1, 1), clock)};
  }
  const long long month = numbers[1];
  if (month < 1 || month > 12) return std::nullopt;
  const auto m = static_cast<unsigned>(month);
  const long long first = DaysFromCivil(year, m, 1);
  if (numbers.size() == 2) {
    return DateSpan{StartOfLocalDay(first, clock), StartOfLocalDay(first + DaysInMonth(year, m), clock)};
  }
  const long long day = numbers[2];
  // A day past the month's length, such as 31 in April, gives nothing instead of rolling over.
  if (day < 1 || day > DaysInMonth(year, m)) return std::nullopt;
  const long long days = first + day - 1;
  return DateSpan{StartOfLocalDay(days, clock), StartOfLocalDay(days + 1, clock)};
}

// The local day `count` months before the local day `today`, its day of the month kept where the month has it.
long long MonthsBefore(long long today, long long count) {
  const CivilDay now = CivilFromDays(today);
  // Months are counted from year 0 so that FloorDiv carries across years. For 2009-01 minus 1
  // month, the index is 24107, giving year 2008 and month 12.
  const long long monthIndex = now.year * 12 + (now.month - 1) - count;
  const long long year = FloorDiv(monthIndex, 12);
  const auto month = static_cast<unsigned>(monthIndex - year * 12 + 1);
  // The day is clamped: one month before 2009-03-31 is 2009-02-28.
  const unsigned day = std::min(now.day, DaysInMonth(year, month));
  return DaysFromCivil(year, month, day);
}

std::optional<DateSpan> CountedBackSpan(std::string_view value, const QueryClock& clock) {
  if (value.size() < 2) return std::nullopt;
  const char unit = value.back();
  long long count = 0;
  const std::string_view digits = value.substr(0, value.size() - 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The sign checks leave only plain digits, because from_chars would accept "-3".
  if (error != std::errc() || end != digits.data() + digits.size() || digits[0] == '-' || digits[0] == '+') {
    return std::nullopt;
  }
  // Days may go up to 99999 and other units up to 9999. A count that reaches before the year 1000
  // is refused later, in ReadDateSpan.
  if (count < 1 || count > (unit == 'd' ? 99999 : 9999)) return std::nullopt;
  const long long today = LocalToday(clock);
  long long day = 0;
  switch (unit) {
    case 'd':
      day = today - count;
      break;
    case 'w':
      day = today - 7 * count;
      break;
    case 'm':
      day = MonthsBefore(today, count);
      break;
    case 'y':
      day = MonthsBefore(today, 12 * count);
      break;
    default:
      return std::nullopt;
  }
  // For example, "7d" at any time on 2009-08-14 starts at 2009-08-07 00:00 local time.
  return DateSpan{StartOfLocalDay(day, clock), std::nullopt};
}

}  // namespace

std::optional<DateSpan> ReadDateSpan(std::string_view value, const QueryClock& clock) {
  const std::string lower = LowerAscii(value);
  const long long today = LocalToday(clock);
  std::optional<DateSpan> span;
  const auto isOneOf = [&lower](const auto& words) {
    return std::find(std::begin(words), std::end(words), lower) != std::end(words);
  };
  if (isOneOf(kTodayWords)) {
    span = DateSpan{StartOfLocalDay(today, clock), StartOfLocalDay(today + 1, clock)};
  } else if (isOneOf(kYesterdayWords)) {
    span = DateSpan{StartOfLocalDay(today - 1, clock), StartOfLocalDay(today, clock)};
  } else if (!lower.empty() && (lower.back() < '0' || lower.back() > '9') &&
             lower.find_first_not_of("0123456789") == lower.size() - 1) {
    // Reached only for digits ending in one other character, such as "7d". A value like "7x" then
    // gives nothing rather than being read as a calendar date.
    span = CountedBackSpan(lower, clock);
  } else if (const std::optional<std::vector<long long>> numbers = DateNumbers(lower)) {
    span = CalendarSpan(*numbers, clock);
  }
  // Counted back, a span may reach before the calendar taken: no date then, as "999" is none.
  if (span && span->start < StartOfLocalDay(DaysFromCivil(1000, 1, 1), clock)) return std::nullopt;
  // Nothing is later than the year 9999, and the day after it is no day of the calendar taken.
  if (span && span->end && *span->end >= StartOfLocalDay(DaysFromCivil(10000, 1, 1), clock)) span->end.reset();
  return span;
}

std::string LibraryDate(long long instant, int utcOffsetMinutes) {
  const long long local = instant + static_cast<long long>(utcOffsetMinutes) * 60;
  // Flooring keeps the second of the day between 0 and 86399 for instants before 1970.
  const long long days = FloorDiv(local, kDay);
  const long long secondOfDay = local - days * kDay;
  const CivilDay day = CivilFromDays(days);
  const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char text[64];
  // The offset is printed from its absolute value with the sign set apart, so -90 minutes reads
  // -01:30.
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld%c%02d:%02d", day.year, day.month, day.day,
                secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, utcOffsetMinutes < 0 ? '-' : '+',
                offset / 60, offset % 60);
  return text;
}

std::string LocalDay(long long instant, int utcOffsetMinutes) {
  return LibraryDate(instant, utcOffsetMinutes).substr(0, 10);
}

}  // namespace corvidex_search
