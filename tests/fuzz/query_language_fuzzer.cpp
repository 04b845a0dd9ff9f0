// libFuzzer target for the query language: any bytes, read with any clock, give sound UTF-8 without control
// characters in every text that reaches the library or the screen, a phrase the library's default syntax parses
// as meant (operators between non-empty phrases, no bracketed keyword but a leading [UVSET]), attribute
// expressions of the form "name OPERATOR value", and a reading that, read again, is understood whole and gives the
// same condition. Built and run by scripts/fuzz-query.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "query_language.h"
#include "query_text.h"

namespace {

using corvidex_search::QueryClock;
using corvidex_search::UnderstandQuery;
using corvidex_search::UnderstoodQuery;

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireCleanText(const std::string& text) {
  Require(corvidex_search::FoldQueryText(text) == text);  // sound UTF-8, folded, no control character
}

std::vector<std::string> SplitOn(const std::string& text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (true) {
    const std::size_t next = text.find(separator, pos);
    parts.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    if (next == std::string::npos) return parts;
    pos = next + separator.size();
  }
}

// Each phrase between the operators: words parted by single spaces, none of them an operator or bracketed.
void RequireSoundPhrase(const std::string& phrase) {
  if (phrase.empty()) return;
  std::string rest = phrase;
  if (rest.starts_with("[UVSET]")) {
    Require(rest.starts_with("[UVSET] ANDNOT "));
    rest = rest.substr(std::string_view("[UVSET] ANDNOT ").size());
  }
  for (const std::string& notPart : SplitOn(rest, " ANDNOT ")) {
    for (const std::string& andPart : SplitOn(notPart, " AND ")) {
      for (const std::string& words : SplitOn(andPart, " OR ")) {
        Require(!words.empty() && words.front() != ' ' && words.back() != ' ');
        Require(words.find("  ") == std::string::npos);
        Require(words.find_first_of("[]\"") == std::string::npos);
        for (const std::string& word : SplitOn(words, " ")) {
          Require(word != "AND" && word != "OR" && word != "ANDNOT");
        }
      }
    }
  }
}

void RequireSoundExpression(const std::string& expression) {
  static const std::string_view kNames[] = {"@author", "@to", "@cc", "@title", "@uri", "@content-type", "@cdate"};
  static const std::string_view kOperators[] = {"ISTRINC", "!ISTRINC", "ISTRBW", "!ISTRBW", "NUMGE", "NUMLT"};
  const std::vector<std::string> parts = SplitOn(expression, " ");
  Require(parts.size() >= 3);
  bool knownName = false, knownOperator = false;
  for (std::string_view name : kNames) knownName |= parts[0] == name;
  for (std::string_view op : kOperators) knownOperator |= parts[1] == op;
  Require(knownName && knownOperator);
  const std::string value = expression.substr(parts[0].size() + parts[1].size() + 2);
  Require(!value.empty() && value.front() != ' ' && value.back() != ' ' && value.find("  ") == std::string::npos);
}

void RequireSound(const UnderstoodQuery& understood) {
  RequireSoundPhrase(understood.query.phrase);
  RequireCleanText(understood.query.phrase);
  for (const std::string& expression : understood.query.attributeExpressions) {
    RequireSoundExpression(expression);
    RequireCleanText(expression);
  }
  for (const std::string& word : understood.wordsToMark) Require(!word.empty()), RequireCleanText(word);
  RequireCleanText(understood.reading);
  for (const std::string& piece : understood.notUnderstood) Require(!piece.empty()), RequireCleanText(piece);
  Require(understood.hasWords == !understood.wordsToMark.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
  const QueryClock clocks[] = {
      {1250737200, 540},  // 2009-08-20 12:00 in Japan
      {static_cast<long long>(hash % 300000000000ULL) - 10000000000LL, static_cast<int>(hash % 3001) - 1500},
  };
  for (const QueryClock& clock : clocks) {
    const UnderstoodQuery understood = UnderstandQuery(query, clock);
    RequireSound(understood);
    const UnderstoodQuery again = UnderstandQuery(understood.reading, clock);
    Require(again.notUnderstood.empty());
    Require(again.query.phrase == understood.query.phrase);
    Require(again.query.attributeExpressions == understood.query.attributeExpressions);
    Require(again.wordsToMark == understood.wordsToMark);
    Require(again.reading == understood.reading);
  }
  return 0;
}
