// Attribute expressions of search conditions: "name", or "name OPERATOR value" where the operator may carry a
// leading "!" (negation) and then "I" (string comparison ignoring letter case).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace estraier_standin {

class AttributeExpression {
 public:
  // Parses an expression that has already been normalised like an attribute value.
  explicit AttributeExpression(const std::string& expression);

  // True when the document's attributes satisfy the expression. A document that lacks the attribute is taken as
  // holding an empty value, as the library takes it (so "!ISTRINC x", "STRNE x" and "NUMLT 5" find it); only the
  // name alone asks for the attribute to be there.
  bool Matches(const std::map<std::string, std::string>& attrs) const;

 private:
  enum class Operator {
    Exists,
    StrEq,
    StrNe,
    StrInc,
    StrBw,
    StrOrEq,
    StrEw,
    StrOr,
    StrRx,
    NumEq,
    NumNe,
    NumGt,
    NumGe,
    NumLt,
    NumLe,
    NumBt,
    Unknown
  };

  bool MatchesValue(const std::string& value) const;

  std::string name_;
  Operator operator_ = Operator::Exists;
  bool negated_ = false;
  bool ignoreCase_ = false;
  std::string operand_;                    // folded when case is ignored
  std::vector<std::string> alternatives_;  // STROR: the space-separated operands
  std::shared_ptr<std::regex> regex_;      // STRRX
  long long number_ = -1, upper_ = -1;     // NUM*: the operand (and NUMBT's upper bound)
  bool haveUpper_ = false;                 // NUMBT was given two bounds
};

// The number that the library's numeric operators and orders read in text: a whole decimal number (with a unit s,
// m, h or d: seconds, minutes, hours, days as seconds) or "0x" and a hexadecimal one; a date (W3C
// "2004-06-02T12:34:56+09:00", "2004/06/02 12:34:56", or mail "Wed, 02 Jun 2004 12:34:56 +0900") as seconds since
// 1970; -1 for anything else, an empty text (or a missing attribute) included.
long long LibraryNumber(const std::string& text);

}  // namespace estraier_standin
