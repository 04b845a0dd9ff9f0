// The query that the window's fields make: the words ANDed as corvidex-search joins them, filters as attribute
// expressions, whole local days as date bounds, the words a snippet marks, and the fields that make no search.
#include "finder_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvidex_finder::BuildFinderQuery;
using corvidex_finder::FieldProblem;
using corvidex_finder::FinderFields;
using corvidex_finder::HitOrder;

// The fields in their order on screen; those not given are empty.
FinderFields Fields(std::string words, std::string sender = "", std::string subject = "", std::string dateFrom = "",
                    std::string dateTo = "") {
  return FinderFields{std::move(words), std::move(sender), std::move(subject), std::move(dateFrom), std::move(dateTo)};
}

struct Case {
  const char* name;
  FinderFields fields;
  std::string phrase;
  std::vector<std::string> expressions;
  std::vector<std::string> marked;
  FieldProblem problem = FieldProblem::kNone;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FinderQuery : public ::testing::TestWithParam<Case> {};

TEST_P(FinderQuery, IsBuiltFromTheFields) {
  const Case& c = GetParam();
  const auto query = BuildFinderQuery(c.fields, HitOrder::kRelevance, 540);
  EXPECT_EQ(query.problem, c.problem);
  if (c.problem != FieldProblem::kNone) return;
  EXPECT_EQ(query.query.phrase, c.phrase);
  EXPECT_EQ(query.query.attributeExpressions, c.expressions);
  EXPECT_EQ(query.words, c.marked);
  EXPECT_EQ(query.order, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FinderQuery,
    ::testing::Values(
        Case{"words_split_at_blanks_and_the_ideographic_space",
             Fields("  見積\xE3\x80\x80"
                    "会議 \t invoice "),
             "見積 AND 会議 AND invoice",
             {},
             {"見積", "会議", "invoice"}},
        Case{"operators_pass_to_the_phrase_but_are_not_marked",
             Fields("見積 OR 請求 ANDNOT 下書き"),
             "見積 OR 請求 ANDNOT 下書き",
             {},
             {"見積", "請求", "下書き"}},
        Case{"filters_become_expressions_inner_blanks_kept",
             Fields("", "  Tanaka Ichiro ",
                    "\xE3\x80\x80"
                    "定例 会議"),
             "",
             {"@author ISTRINC Tanaka Ichiro", "@title ISTRINC 定例 会議"},
             {}},
        Case{"days_are_whole_local_days",
             Fields("x", "", "", "2024-01-31", "2024/2/29"),
             "x",
             {"@cdate NUMGE 2024-01-31T00:00:00+09:00", "@cdate NUMLT 2024-03-01T00:00:00+09:00"},
             {"x"}},
        Case{"the_last_day_of_a_year_ends_at_the_next_one",
             Fields("", "", "", "", "2023-12-31"),
             "",
             {"@cdate NUMLT 2024-01-01T00:00:00+09:00"},
             {}},
        Case{"full_width_digits_of_an_input_method",
             Fields("", "", "",
                    "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94"  // ２０２４／１／５
                    "\xEF\xBC\x8F\xEF\xBC\x91\xEF\xBC\x8F\xEF\xBC\x95"),
             "",
             {"@cdate NUMGE 2024-01-05T00:00:00+09:00"},
             {}},
        Case{"nothing_typed", Fields("  \xE3\x80\x80 "), "", {}, {}, FieldProblem::kNothingToSearch},
        Case{"no_such_day", Fields("x", "", "", "2023-02-29"), "", {}, {}, FieldProblem::kBadDateFrom},
        Case{"no_date_at_all", Fields("x", "", "", "", "yesterday"), "", {}, {}, FieldProblem::kBadDateTo},
        Case{"mixed_separators", Fields("x", "", "", "2024-01/05"), "", {}, {}, FieldProblem::kBadDateFrom},
        Case{"text_after_the_date", Fields("x", "", "", "2024-01-05x"), "", {}, {}, FieldProblem::kBadDateFrom},
        Case{"days_reversed",
             Fields("x", "", "", "2024-02-01", "2024-01-31"),
             "",
             {},
             {},
             FieldProblem::kDatesReversed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinderQueryOrder, DateOrderIsTheLibrarysNumericOrderOfTheMessageDate) {
  EXPECT_EQ(BuildFinderQuery(Fields("x"), HitOrder::kNewest, 0).order, "@cdate NUMD");
  EXPECT_EQ(BuildFinderQuery(Fields("x"), HitOrder::kOldest, 0).order, "@cdate NUMA");
}

TEST(FinderQueryOrder, TimeZonesWestOfUtc) {
  const auto query = BuildFinderQuery(Fields("", "", "", "2024-01-01"), HitOrder::kRelevance, -330);
  EXPECT_EQ(query.query.attributeExpressions, std::vector<std::string>{"@cdate NUMGE 2024-01-01T00:00:00-05:30"});
}

}  // namespace
