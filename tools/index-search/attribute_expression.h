// Attribute expressions ("@title !ISTRINC 見積") as the full-text library reads them, so that an expression a user
// types (corvidex-search --attr) can be checked before the library sees it.
#pragma once

#include <string_view>

namespace corvidex_search {

struct AttributeExpressionParts {
  std::string_view name;
  std::string_view op;  // as written: '!' (not) and 'I' (letter case ignored) may lead it
  std::string_view value;
};

// The parts as the library splits them: blanks (control characters and spaces) before each part are skipped, the
// name runs to the first space, the operator to the next space, and the value is the rest. A tab does not end a
// part: "@title\tSTRRX x" is the name "@title\tSTRRX" and the operator "x".
AttributeExpressionParts SplitAttributeExpression(std::string_view expression);

// True for the operators that the library evaluates with a regular expression: STRRX, led by '!' and then 'I' or
// 'i' as the library allows, in any letter case (STRRX, ISTRRX, !STRRX, !istrrx). The estraier.dll of the package
// is built without regular expressions: there such an expression matches nothing.
bool IsRegularExpressionOperator(std::string_view op);

}  // namespace corvidex_search
