/*
 * Joins command-line arguments into one query and puts back the quotes the console removed from
 * any argument that holds a space or tab. For a filter such as from:, only the value after the
 * colon is quoted, so the key is still read as a key.
 */
#include "query_arguments.h"

#include <algorithm>
#include <string_view>

#include "query_pieces.h"
#include "query_text.h"

namespace corvidex_search {

namespace {

constexpr std::string_view kFullWidthColon = "\xEF\xBC\x9A", kFullWidthMinus = "\xEF\xBC\x8D";

// The length of the '-' (ASCII or full width) that begins text; 0 without one.
std::size_t MinusLength(std::string_view text) {
  if (text.starts_with('-')) return 1;
  return text.starts_with(kFullWidthMinus) ? kFullWidthMinus.size() : 0;
}

std::string RequotedArgument(const std::string& argument) {
  if (argument.find_first_of(" \t") == std::string::npos) return argument;
  if (FoldQueryText(argument).find('"') != std::string::npos) return argument;  // its own quotes, “” too
  std::size_t valueStart = MinusLength(argument);
  const std::size_t space = argument.find_first_of(" \t");
  const std::size_t colon = std::min(argument.find(':'), argument.find(kFullWidthColon));
  if (colon < space) {
    const std::string key = FoldQueryText(argument.substr(valueStart, colon - valueStart));
    // Only a known key moves the opening quote past the colon. An argument like "a:b c" with an
    // unknown key a is quoted whole, after any leading minus.
    if (IsQueryKey(key)) valueStart = colon + (argument[colon] == ':' ? 1 : kFullWidthColon.size());
  }
  return argument.substr(0, valueStart) + "\"" + argument.substr(valueStart) + "\"";
}

}  // namespace

std::string JoinQueryArguments(const std::vector<std::string>& arguments) {
  std::string query;
  for (const std::string& argument : arguments) {
    if (!query.empty()) query += ' ';
    query += RequotedArgument(argument);
  }
  return query;
}

}  // namespace corvidex_search
