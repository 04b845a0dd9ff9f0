// Attribute expressions split as the full-text library splits them, and the operators that need a regular
// expression, which the package's estraier.dll lacks.
#include "attribute_expression.h"

#include <gtest/gtest.h>

#include <string_view>

namespace corvidex_search {
namespace {

TEST(AttributeExpression, SplitsAsTheLibraryDoes) {
  const struct {
    const char* name;
    std::string_view expression;
    std::string_view attribute, op, value;
  } cases[] = {
      {"three parts", "@title STRINC 見積 書", "@title", "STRINC", "見積 書"},
      {"blanks before each part", " \t@title  \x01 !ISTRRX \t ^a", "@title", "!ISTRRX", "^a"},
      {"a tab ends no part", "@title\tSTRRX x", "@title\tSTRRX", "x", ""},
      {"no value", "@title STRRX", "@title", "STRRX", ""},
      {"the name alone", "cvdx-attachments", "cvdx-attachments", "", ""},
      {"nothing after a NUL", std::string_view("@a STREQ\0 STRRX", 16), "@a", "STREQ", ""},
      {"a byte from 0x80 on is no blank", "\xE3\x80\x80@a STRRX x", "\xE3\x80\x80@a", "STRRX", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AttributeExpressionParts parts = SplitAttributeExpression(c.expression);
    EXPECT_EQ(parts.name, c.attribute);
    EXPECT_EQ(parts.op, c.op);
    EXPECT_EQ(parts.value, c.value);
  }
}

TEST(AttributeExpression, KnowsTheOperatorsThatNeedARegularExpression) {
  for (std::string_view op : {"STRRX", "ISTRRX", "!STRRX", "!ISTRRX", "strrx", "!iStrRx"}) {
    EXPECT_TRUE(IsRegularExpressionOperator(op)) << op;
  }
  // The library reads '!' before 'I' only, and one of each: the others are operators it does not know.
  for (std::string_view op : {"STRINC", "ISTRINC", "STROR", "I!STRRX", "!!STRRX", "IISTRRX", "STRRXX", "", "RX"}) {
    EXPECT_FALSE(IsRegularExpressionOperator(op)) << op;
  }
}

}  // namespace
}  // namespace corvidex_search
