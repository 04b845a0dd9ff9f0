#include "attribute_expression.h"

#include "query_text.h"

namespace corvidex_search {

namespace {

// The library skips bytes 1 to 32 before each part (its char is signed: bytes from 0x80 on end the skip).
std::string_view SkipBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] > 0 && text[start] <= ' ') ++start;
  return text.substr(start);
}

// The text up to the first space, and the rest from that space on (empty when there is none).
std::string_view UpToSpace(std::string_view text, std::string_view& rest) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = text.substr(space);
  return text.substr(0, space);
}

}  // namespace

AttributeExpressionParts SplitAttributeExpression(std::string_view expression) {
  // The library reads the expression as a C string: what follows a NUL is not there.
  expression = expression.substr(0, expression.find('\0'));
  AttributeExpressionParts parts;
  std::string_view rest;
  parts.name = UpToSpace(SkipBlanks(expression), rest);
  if (rest.empty()) return parts;
  parts.op = UpToSpace(SkipBlanks(rest), rest);
  if (!rest.empty()) parts.value = SkipBlanks(rest);
  return parts;
}

bool IsRegularExpressionOperator(std::string_view op) {
  if (op.starts_with('!')) op.remove_prefix(1);
  if (op.starts_with('I') || op.starts_with('i')) op.remove_prefix(1);
  return LowerAscii(op) == "strrx";
}

}  // namespace corvidex_search
