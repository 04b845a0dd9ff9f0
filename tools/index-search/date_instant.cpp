/*
 * Turns a date text into seconds since the Unix epoch in UTC, or nothing when the text is not a
 * date it can read. Two forms are tried in turn: the W3C form (year-month-day, optionally "T", a
 * clock and a zone) and the mail header form (optional day name and comma, day, month name, year,
 * clock, zone). A CTextCursor reads forward through the text while each reader fills a Civil
 * record, and InstantOf turns that record into the instant. A text is accepted only when a reader
 * consumes all of it, apart from trailing blanks or a parenthesised comment in the mail form.
 */
#include "date_instant.h"

#include "query_dates.h"

namespace corvidex_search {

namespace {

// Reads a text from left to right; Take and Number do not move on a mismatch.
class CTextCursor {
 public:
  explicit CTextCursor(std::string_view text) : m_text(text) {}

  bool AtEnd() const { return m_pos == m_text.size(); }
  char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++m_pos;
    return true;
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++m_pos;
  }
  // A run of minDigits to maxDigits ASCII digits.
  std::optional<int> Number(std::size_t minDigits, std::size_t maxDigits) {
    // Reads at most maxDigits digits, so with nine or fewer the value fits in an int; the position
    // moves only when at least minDigits were found. For example, on "123" Number(2, 2) returns 12
    // and leaves "3" unread.
    std::size_t end = m_pos;
    int value = 0;
    while (end < m_text.size() && end - m_pos < maxDigits && m_text[end] >= '0' && m_text[end] <= '9') {
      value = value * 10 + (m_text[end] - '0');
      ++end;
    }
    if (end - m_pos < minDigits) return std::nullopt;
    m_pos = end;
    return value;
  }
  // A run of ASCII letters, as written (possibly empty).
  std::string_view Word() {
    const std::size_t start = m_pos;
    while (((Peek() | 0x20) >= 'a' && (Peek() | 0x20) <= 'z')) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

bool SameLetters(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Only word is folded, so lower must already be all lower case.
    if ((word[i] | 0x20) != lower[i]) return false;
  }
  return true;
}

struct Civil {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int offsetMinutes = 0;  // east of UTC
};

std::optional<long long> InstantOf(const Civil& c) {
  // Checks only the field ranges, not the length of each month; a second of 60 is let through.
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 || c.second > 60) {
    return std::nullopt;
  }
  const long long days = DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
  // The offset is subtracted to reach UTC: with +09:00 (540 minutes), 09:00 local becomes 00:00
  // UTC.
  return days * 86400 + c.hour * 3600 + c.minute * 60 + c.second - c.offsetMinutes * 60LL;
}

// An offset "+09:00" (colon) or "+0900"; false when the text there is none.
bool ReadNumericZone(CTextCursor& cursor, Civil& civil, bool colon) {
  const char sign = cursor.Peek();
  if (sign != '+' && sign != '-') return false;
  cursor.Take(sign);
  const std::optional<int> hours = cursor.Number(2, 2);
  if (!hours || (colon && !cursor.Take(':'))) return false;
  const std::optional<int> minutes = cursor.Number(2, 2);
  if (!minutes || *hours > 23 || *minutes > 59) return false;
  // "-0800" gives -480 and "+0530" gives 330.
  civil.offsetMinutes = (sign == '-' ? -1 : 1) * (*hours * 60 + *minutes);
  return true;
}

// The time of day, "hh:mm" or "hh:mm:ss" (an hour of at least hourDigits digits; with fraction, the seconds may
// carry one, ".123"); false when the text there is no such time.
bool ReadClock(CTextCursor& cursor, Civil& civil, std::size_t hourDigits, bool fraction) {
  // An hourDigits of 1 lets the mail form accept "9:05" as well as "09:05".
  const std::optional<int> hour = cursor.Number(hourDigits, 2);
  if (!hour || !cursor.Take(':')) return false;
  const std::optional<int> minute = cursor.Number(2, 2);
  if (!minute) return false;
  civil.hour = *hour, civil.minute = *minute;
  if (cursor.Take(':')) {
    const std::optional<int> second = cursor.Number(2, 2);
    if (!second) return false;
    civil.second = *second;
    // Fraction digits are checked and then dropped, since the instant is kept in whole seconds. A
    // dot with no digits after it fails the whole clock.
    if (fraction && cursor.Take('.') && !cursor.Number(1, 9)) return false;
  }
  return true;
}

std::optional<long long> ReadW3c(CTextCursor& cursor) {
  Civil civil;
  const std::optional<int> year = cursor.Number(4, 4);
  if (!year || !cursor.Take('-')) return std::nullopt;
  const std::optional<int> month = cursor.Number(2, 2);
  if (!month || !cursor.Take('-')) return std::nullopt;
  const std::optional<int> day = cursor.Number(2, 2);
  if (!day) return std::nullopt;
  civil.year = *year, civil.month = *month, civil.day = *day;
  // Without a "T" the date stands for midnight UTC.
  if (cursor.Take('T')) {
    if (!ReadClock(cursor, civil, 2, true)) return std::nullopt;
    // When neither "Z" nor a sign follows, the offset stays 0 (UTC), and any other text left over
    // fails at the end check.
    if (!cursor.Take('Z') && (cursor.Peek() == '+' || cursor.Peek() == '-') && !ReadNumericZone(cursor, civil, true)) {
      return std::nullopt;
    }
  }
  cursor.SkipBlanks();
  if (!cursor.AtEnd()) return std::nullopt;
  return InstantOf(civil);
}

int MonthNamed(std::string_view word) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int i = 0; i < 12; ++i) {
    if (SameLetters(word, kMonths[i])) return i + 1;
  }
  return 0;
}

// The offset of a zone name, in minutes east of UTC.
std::optional<int> ZoneNamed(std::string_view word) {
  struct Zone {
    std::string_view name;
    int minutes;
  };
  static constexpr Zone kZones[] = {{"gmt", 0},       {"ut", 0},        {"utc", 0},       {"z", 0},
                                    {"jst", 9 * 60},  {"est", -5 * 60}, {"edt", -4 * 60}, {"cst", -6 * 60},
                                    {"cdt", -5 * 60}, {"mst", -7 * 60}, {"mdt", -6 * 60}, {"pst", -8 * 60},
                                    {"pdt", -7 * 60}};
  for (const Zone& zone : kZones) {
    if (SameLetters(word, zone.name)) return zone.minutes;
  }
  return std::nullopt;
}

std::optional<long long> ReadMailForm(CTextCursor& cursor) {
  Civil civil;
  // A leading day name is optional, but if one is there a comma must follow it.
  if (!cursor.Word().empty()) {  // the day's name
    cursor.SkipBlanks();
    if (!cursor.Take(',')) return std::nullopt;
    cursor.SkipBlanks();
  }
  // Day, month and year are all read before any of them is checked, and the check comes at once
  // below.
  const std::optional<int> day = cursor.Number(1, 2);
  cursor.SkipBlanks();
  const int month = MonthNamed(cursor.Word());
  cursor.SkipBlanks();
  const std::optional<int> year = cursor.Number(2, 4);
  cursor.SkipBlanks();
  if (!day || !month || !year) return std::nullopt;
  civil.day = *day, civil.month = month, civil.year = *year;
  // Two-digit years: 50 to 99 become 1950 to 1999, and 00 to 49 become 2000 to 2049 (so 99 gives
  // 1999 and 07 gives 2007).
  if (*year < 100) civil.year += *year >= 50 ? 1900 : 2000;
  if (!ReadClock(cursor, civil, 1, false)) return std::nullopt;
  cursor.SkipBlanks();
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    if (!ReadNumericZone(cursor, civil, false)) return std::nullopt;
  } else if (const std::string_view name = cursor.Word(); !name.empty()) {
    const std::optional<int> offset = ZoneNamed(name);
    if (!offset) return std::nullopt;
    civil.offsetMinutes = *offset;
  }
  cursor.SkipBlanks();
  // Nothing after the "(" is read.
  if (cursor.Take('(')) return InstantOf(civil);  // a comment such as "(JST)" ends the date
  if (!cursor.AtEnd()) return std::nullopt;
  return InstantOf(civil);
}

}  // namespace

// Each form gets a fresh cursor, so a W3C attempt that fails partway leaves no position behind.
// Blanks are allowed before the date and after it.
std::optional<long long> DateInstant(std::string_view text) {
  CTextCursor w3c(text);
  w3c.SkipBlanks();
  if (std::optional<long long> instant = ReadW3c(w3c)) return instant;
  CTextCursor mail(text);
  mail.SkipBlanks();
  return ReadMailForm(mail);
}

}  // namespace corvidex_search
