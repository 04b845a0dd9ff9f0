/*
 * Compiles one attribute search expression, a name optionally followed by an operator and an
 * operand, into an operator and operand data prepared once, then tests attribute maps against it.
 * String operators compare, optionally after case folding. Numeric operators compare integers that
 * LibraryNumber reads from plain or hexadecimal numbers, from durations with a unit suffix, or
 * from dates turned into seconds since 1970. Anything LibraryNumber cannot read counts as -1.
 */
#include "attribute_expression.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "utf8_text.h"

namespace estraier_standin {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> SplitSpaces(const std::string& text) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    // Runs of spaces give no empty parts, so "a  b" splits into a and b.
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of a year. Example: 2000-03-01
  // gives era 5, year-of-era 0 and day 0, so 5*146097-719468 = 11017.
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::optional<double> ParseW3cDate(const std::string& text) {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  char rest[32] = "";
  // A year alone stops the scan after one field, leaving month and day at 1; any text after the
  // seconds, such as a zone, goes to rest.
  int fields =
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%31s", &year, &month, &day, &hour, &minute, &second, rest);
  // A year alone, or a year and month, is the start of that span, as the library reads it.
  if (fields < 1 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  double seconds = static_cast<double>(DaysFromCivil(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
  std::string zone = fields == 7 ? rest : "";
  size_t sign = zone.find_first_of("+-");
  if (sign != std::string::npos) {
    int zh = 0, zm = 0;
    // Example: "+09:00" reads 9 and 0, so 32400 seconds are taken off, turning local 12:00 into
    // 03:00 UTC; a '-' zone adds instead, and "Z" has no sign and leaves the time as it is.
    if (std::sscanf(zone.c_str() + sign + 1, "%2d:%2d", &zh, &zm) >= 1)
      seconds -= (zone[sign] == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
  }
  return seconds;
}

std::optional<double> ParseMailDate(const std::string& text) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string body = text;
  size_t comma = body.find(',');
  if (comma != std::string::npos) body = body.substr(comma + 1);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char monthName[8] = "", zone[16] = "";
  int fields =
      std::sscanf(body.c_str(), " %d %3s %d %d:%d:%d %15s", &day, monthName, &year, &hour, &minute, &second, zone);
  // Day, month name and year are required, and a missing time stays 00:00:00.
  if (fields < 3) return std::nullopt;
  std::string lowerMonth;
  for (const char* c = monthName; *c; ++c)
    lowerMonth += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (lowerMonth == kMonths[i]) month = i + 1;
  if (month == 0 || day < 1 || day > 31) return std::nullopt;
  // Two-digit years below 50 become 20xx and the rest 19xx, so 04 is 2004 and 99 is 1999.
  if (year < 100) year += year < 50 ? 2000 : 1900;
  double seconds = static_cast<double>(DaysFromCivil(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
  if (fields == 7 && (zone[0] == '+' || zone[0] == '-') && std::strlen(zone) >= 5) {
    // A zone like "+0900" is read as the number 900, which is 9 hours and 0 minutes, taken off for
    // zones east of UTC.
    int offset = std::atoi(zone + 1);
    seconds -= (zone[0] == '-' ? -1 : 1) * ((offset / 100) * 3600 + (offset % 100) * 60);
  }
  return seconds;
}

}  // namespace

long long LibraryNumber(const std::string& whole) {
  std::size_t start = 0;
  while (start < whole.size() && static_cast<unsigned char>(whole[start]) <= ' ') ++start;
  std::string text = whole.substr(start);
  if (text.empty()) return -1;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return std::strtoll(text.c_str() + 2, nullptr, 16);
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  auto blankFrom = [](const char* at) {
    while (*at && static_cast<unsigned char>(*at) <= ' ') ++at;
    return *at == '\0';
  };
  if (blankFrom(end)) return number;
  // A single unit letter then counts seconds, minutes, hours or days: "90m" gives 5400 and "2d"
  // gives 172800. end[0] is not the terminator here, so reading end[1] stays inside the string.
  if (static_cast<unsigned char>(end[1]) <= ' ') {
    switch (end[0]) {
      case 's':
      case 'S':
        return number;
      case 'm':
      case 'M':
        return number * 60;
      case 'h':
      case 'H':
        return number * 3600;
      case 'd':
      case 'D':
        return number * 86400;
      default:
        break;
    }
  }
  if (text.size() > 4 && text[4] == '/') {
    // "2004/06/02 12:34:56" is read as the W3C form is.
    for (std::size_t at : {4, 7})
      if (at < text.size() && text[at] == '/') text[at] = '-';
    if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  }
  // A dash at index 4 marks a W3C date; otherwise a mail date is tried, and for example "12abc"
  // scans too few fields and gives -1.
  if (text.size() > 4 && text[4] == '-') return static_cast<long long>(ParseW3cDate(text).value_or(-1));
  return static_cast<long long>(ParseMailDate(text).value_or(-1));
}

AttributeExpression::AttributeExpression(const std::string& expression) {
  size_t firstSpace = expression.find(' ');
  name_ = expression.substr(0, firstSpace);
  if (firstSpace == std::string::npos) return;  // a name alone: the attribute exists
  size_t secondSpace = expression.find(' ', firstSpace + 1);
  // The operator is the second word, and the operand is everything after the second space, spaces
  // included.
  std::string op = expression.substr(
      firstSpace + 1, secondSpace == std::string::npos ? std::string::npos : secondSpace - firstSpace - 1);
  std::string operand = secondSpace == std::string::npos ? std::string() : expression.substr(secondSpace + 1);
  for (char& c : op) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (StartsWith(op, "!")) negated_ = true, op.erase(0, 1);
  if (StartsWith(op, "I") && StartsWith(op.substr(1), "STR")) ignoreCase_ = true, op.erase(0, 1);

  static const std::pair<const char*, Operator> kOperators[] = {
      {"STREQ", Operator::StrEq},     {"STRNE", Operator::StrNe}, {"STRINC", Operator::StrInc},
      {"STRBW", Operator::StrBw},     {"STREW", Operator::StrEw}, {"STROR", Operator::StrOr},
      {"STROREQ", Operator::StrOrEq}, {"STRRX", Operator::StrRx}, {"NUMEQ", Operator::NumEq},
      {"NUMNE", Operator::NumNe},     {"NUMGT", Operator::NumGt}, {"NUMGE", Operator::NumGe},
      {"NUMLT", Operator::NumLt},     {"NUMLE", Operator::NumLe}, {"NUMBT", Operator::NumBt}};
  // A name that matches no table entry leaves Unknown, which Matches never accepts, even when
  // negated.
  operator_ = Operator::Unknown;
  for (const auto& [opName, value] : kOperators)
    if (op == opName) operator_ = value;

  operand_ = ignoreCase_ ? FoldCase(operand) : operand;
  switch (operator_) {
    case Operator::StrOr:
    case Operator::StrOrEq: {
      std::string separated = operand_;
      // Commas act as spaces, so "foo,bar baz" gives foo, bar and baz.
      std::replace(separated.begin(), separated.end(), ',', ' ');
      alternatives_ = SplitSpaces(separated);
      break;
    }
    case Operator::StrRx:
      try {
        auto flags = std::regex::extended | std::regex::nosubs;
        if (ignoreCase_) flags |= std::regex::icase;
        // The regex is built from the unfolded operand, and the icase flag takes care of case
        // instead.
        regex_ = std::make_shared<std::regex>(operand, flags);
      } catch (const std::exception&) {
        operator_ = Operator::Unknown;  // a pattern that does not compile matches nothing
      }
      break;
    case Operator::NumBt: {
      auto bounds = SplitSpaces(operand);
      if (bounds.size() >= 2) {
        number_ = LibraryNumber(bounds[0]), upper_ = LibraryNumber(bounds[1]);
        // Bounds may come in either order, so "10 5" is kept as 5..10. Fewer than two bounds leave
        // haveUpper_ false, and NUMBT then matches nothing.
        if (number_ > upper_) std::swap(number_, upper_);
        haveUpper_ = true;
      }
      break;
    }
    case Operator::NumEq:
    case Operator::NumNe:
    case Operator::NumGt:
    case Operator::NumGe:
    case Operator::NumLt:
    case Operator::NumLe:
      number_ = LibraryNumber(operand);
      break;
    default:
      break;
  }
}

bool AttributeExpression::Matches(const std::map<std::string, std::string>& attrs) const {
  auto found = attrs.find(name_);
  if (operator_ == Operator::Exists) return found != attrs.end();
  if (operator_ == Operator::Unknown) return false;
  // A missing attribute is tested as an empty value, and negation flips the result, so "!STREQ x"
  // accepts a document without the attribute.
  return MatchesValue(found == attrs.end() ? std::string() : found->second) != negated_;
}

bool AttributeExpression::MatchesValue(const std::string& raw) const {
  const std::string value = ignoreCase_ ? FoldCase(raw) : raw;
  switch (operator_) {
    case Operator::StrEq:
      return value == operand_;
    case Operator::StrNe:
      return value != operand_;
    case Operator::StrInc:
      return value.find(operand_) != std::string::npos;
    case Operator::StrBw:
      return StartsWith(value, operand_);
    case Operator::StrEw:
      return EndsWith(value, operand_);
    case Operator::StrOr:
      // An alternative found in the value where it ends with the value, a space or a comma (it may begin anywhere).
      for (const auto& alternative : alternatives_) {
        // Each occurrence is tried: "foo" in "food foo" fails at 0, where d follows, and succeeds
        // at 5, at the end of the value.
        for (std::size_t at = value.find(alternative); at != std::string::npos; at = value.find(alternative, at + 1)) {
          const std::size_t end = at + alternative.size();
          if (end == value.size() || value[end] == ' ' || value[end] == ',') return true;
        }
      }
      return false;
    case Operator::StrOrEq:
      // Equal to one of the alternatives (the operand split at spaces and commas).
      return std::find(alternatives_.begin(), alternatives_.end(), value) != alternatives_.end();
    case Operator::StrRx:
      try {
        // The match runs on the raw value; a case-folding operator relies on the regex's icase
        // flag.
        return std::regex_search(raw, *regex_);
      } catch (const std::exception&) {
        return false;
      }
    default:
      break;
  }
  // Numeric operators compare numbers or dates; a value or operand that is neither counts as -1.
  const long long number = LibraryNumber(raw);
  switch (operator_) {
    case Operator::NumEq:
      return number == number_;
    case Operator::NumNe:
      return number != number_;
    case Operator::NumGt:
      return number > number_;
    case Operator::NumGe:
      return number >= number_;
    case Operator::NumLt:
      return number < number_;
    case Operator::NumLe:
      return number <= number_;
    case Operator::NumBt:
      return haveUpper_ && number >= number_ && number <= upper_;
    default:
      return false;
  }
}

}  // namespace estraier_standin
