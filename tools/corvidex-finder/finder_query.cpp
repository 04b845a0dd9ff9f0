#include "finder_query.h"

#include <cstdio>
#include <string_view>

#include "words_phrase.h"

namespace corvidex_finder {

namespace {

// U+3000 IDEOGRAPHIC SPACE in UTF-8.
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

struct Day {
  int year = 0, month = 0, day = 0;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Full-width digits and punctuation (U+FF01..U+FF5E), as a Japanese input method writes them, become ASCII.
std::string FoldFullWidthAscii(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 == 0xEF && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      const unsigned codePoint = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      if (codePoint >= 0xFF01 && codePoint <= 0xFF5E) {
        folded += static_cast<char>(codePoint - 0xFF01 + 0x21);
        i += 2;
        continue;
      }
    }
    folded += text[i];
  }
  return folded;
}

// "YYYY-MM-DD" or "YYYY/MM/DD" (month and day may have one digit), blanks around it ignored.
std::optional<Day> ParseDay(const std::string& text) {
  std::string ascii = FoldFullWidthAscii(text);
  const std::size_t first = ascii.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  ascii = ascii.substr(first, ascii.find_last_not_of(" \t") - first + 1);
  Day day;
  char separator1 = 0, separator2 = 0;
  int consumed = 0;
  if (std::sscanf(ascii.c_str(), "%4d%c%2d%c%2d%n", &day.year, &separator1, &day.month, &separator2, &day.day,
                  &consumed) != 5 ||
      static_cast<std::size_t>(consumed) != ascii.size()) {
    return std::nullopt;
  }
  if (separator1 != separator2 || (separator1 != '-' && separator1 != '/')) return std::nullopt;
  if (day.year < 1970 || day.year > 9998 || day.month < 1 || day.month > 12) return std::nullopt;
  if (day.day < 1 || day.day > DaysInMonth(day.year, day.month)) return std::nullopt;
  return day;
}

Day NextDay(Day day) {
  if (++day.day > DaysInMonth(day.year, day.month)) {
    day.day = 1;
    if (++day.month > 12) {
      day.month = 1;
      ++day.year;
    }
  }
  return day;
}

bool Before(const Day& a, const Day& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// The start of a day in the local time zone, in the W3C form that the library reads as a date.
std::string StartOfDay(const Day& day, int utcOffsetMinutes) {
  const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00%c%02d:%02d", day.year, day.month, day.day,
                utcOffsetMinutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
  return text;
}

// Blanks only (the ideographic space included).
bool IsBlank(const std::string& text) { return SplitWords(text).empty(); }

// A filter's text as an expression value: blanks at both ends go, inner ones stay (the value runs to the end).
std::string FilterValue(const std::string& text) {
  const std::vector<std::string> words = SplitWords(text);
  const std::size_t first = text.find(words.front());
  const std::string& last = words.back();
  const std::size_t end = text.rfind(last) + last.size();
  return text.substr(first, end - first);
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, kIdeographicSpace.size(), kIdeographicSpace) == 0) {
      i += kIdeographicSpace.size();
    } else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
      ++i;
    } else {
      word += text[i++];
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> WordsToMark(const std::vector<std::string>& phraseWords) {
  std::vector<std::string> marked;
  for (const std::string& word : phraseWords) {
    if (word == "AND" || word == "OR" || word == "ANDNOT") continue;
    if (word.size() >= 2 && word.front() == '[' && word.back() == ']') continue;
    marked.push_back(word);
  }
  return marked;
}

FinderQuery BuildFinderQuery(const FinderFields& fields, HitOrder order, int utcOffsetMinutes) {
  FinderQuery result;
  corvidex_search::SearchQuery& query = result.query;

  const std::vector<std::string> words = SplitWords(fields.words);
  query.phrase = corvidex_search::PhraseOfWords(words);
  result.words = WordsToMark(words);

  if (!IsBlank(fields.sender)) query.attributeExpressions.push_back("@author ISTRINC " + FilterValue(fields.sender));
  if (!IsBlank(fields.subject)) {
    query.attributeExpressions.push_back("@title ISTRINC " + FilterValue(fields.subject));
  }
  std::optional<Day> from, to;
  if (!IsBlank(fields.dateFrom)) {
    from = ParseDay(fields.dateFrom);
    if (!from) result.problem = FieldProblem::kBadDateFrom;
  }
  if (result.Ok() && !IsBlank(fields.dateTo)) {
    to = ParseDay(fields.dateTo);
    if (!to) result.problem = FieldProblem::kBadDateTo;
  }
  if (result.Ok() && from && to && Before(*to, *from)) result.problem = FieldProblem::kDatesReversed;
  if (!result.Ok()) return result;
  if (from) query.attributeExpressions.push_back("@cdate NUMGE " + StartOfDay(*from, utcOffsetMinutes));
  if (to) query.attributeExpressions.push_back("@cdate NUMLT " + StartOfDay(NextDay(*to), utcOffsetMinutes));

  if (query.phrase.empty() && query.attributeExpressions.empty()) result.problem = FieldProblem::kNothingToSearch;
  if (order == HitOrder::kNewest) result.order = "@cdate NUMD";
  if (order == HitOrder::kOldest) result.order = "@cdate NUMA";
  return result;
}

}  // namespace corvidex_finder
