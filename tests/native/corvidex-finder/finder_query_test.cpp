// The window's query: the box read by the query language, and the order of the hits, which is newest first for a
// query of conditions only, by relevance for one with words, and what the user picked at a heading while the box
// still means the same query.
#include "finder_query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using corvidex_finder::BuildFinderQuery;
using corvidex_finder::HitOrder;
using corvidex_finder::OrderChoice;

constexpr corvidex_search::QueryClock kJapanNoon{1704078000, 540};  // 2024-01-01T12:00:00+09:00

struct OrderCase {
  const char* name;
  const char* box;
  OrderChoice choice;
  HitOrder order;
  const char* expression;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FinderQueryOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FinderQueryOrder, FollowsTheQueryUnlessPicked) {
  const OrderCase& c = GetParam();
  const auto query = BuildFinderQuery(c.box, c.choice, kJapanNoon);
  EXPECT_EQ(query.order, c.order);
  EXPECT_EQ(query.orderExpression, c.expression);
}

// What the box means, as a choice made at a heading records it.
std::string MeaningOf(const char* box) { return BuildFinderQuery(box, {}, kJapanNoon).meaning; }

INSTANTIATE_TEST_SUITE_P(
    Table, FinderQueryOrder,
    ::testing::Values(
        OrderCase{"words_by_relevance", "見積 会議", {}, HitOrder::kRelevance, ""},
        OrderCase{"a_phrase_is_words", "\"定例 会議\"", {}, HitOrder::kRelevance, ""},
        OrderCase{"conditions_only_newest_first", "from:山田 after:2024-01-01", {}, HitOrder::kNewest, "@cdate NUMD"},
        OrderCase{"words_left_out_only_newest_first", "-広告", {}, HitOrder::kNewest, "@cdate NUMD"},
        OrderCase{"picked_for_this_query",
                  "from:山田",
                  {HitOrder::kOldest, MeaningOf("from:山田")},
                  HitOrder::kOldest,
                  "@cdate NUMA"},
        OrderCase{"picked_for_the_same_query_typed_otherwise",  // ｆｒｏｍ：山田 and an ideographic space
                  "\xEF\xBD\x86\xEF\xBD\x92\xEF\xBD\x8F\xEF\xBD\x8D\xEF\xBC\x9A山田\xE3\x80\x80",
                  {HitOrder::kRelevance, MeaningOf("from:山田")},
                  HitOrder::kRelevance,
                  ""},
        OrderCase{"picked_for_another_query",
                  "from:山田 見積",
                  {HitOrder::kNewest, MeaningOf("from:山田")},
                  HitOrder::kRelevance,
                  ""},
        OrderCase{
            "picked_before_any_query", "from:山田", {HitOrder::kRelevance, ""}, HitOrder::kNewest, "@cdate NUMD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinderQuery, TheBoxIsReadByTheQueryLanguage) {
  const auto query = BuildFinderQuery("見積 from:山田 -広告 after:2024-13-01", {}, kJapanNoon);
  EXPECT_EQ(query.query.phrase, "見積 AND after:2024-13-01 ANDNOT 広告");
  EXPECT_EQ(query.query.attributeExpressions, std::vector<std::string>{"@author ISTRINC 山田"});
  // The words left out are not marked in a snippet; what could not be read as a date is searched as words and
  // listed for the line under the box.
  EXPECT_EQ(query.words, (std::vector<std::string>{"見積", "after:2024-13-01"}));
  EXPECT_EQ(query.notUnderstood, std::vector<std::string>{"after:2024-13-01"});
  EXPECT_FALSE(query.reading.empty());
  EXPECT_FALSE(query.Empty());
}

TEST(FinderQuery, NothingToSearch) {
  for (const char* box : {"", " \xE3\x80\x80 ", "-", "OR", "from:"}) {
    SCOPED_TRACE(box);
    EXPECT_TRUE(BuildFinderQuery(box, {}, kJapanNoon).Empty());
  }
}

TEST(FinderQuery, DatesAreTheLocalDaysOfTheClock) {
  const auto query = BuildFinderQuery("date:2024-01-02", {}, corvidex_search::QueryClock{1704078000, -330});
  EXPECT_EQ(query.query.attributeExpressions, (std::vector<std::string>{"@cdate NUMGE 2024-01-02T00:00:00-05:30",
                                                                        "@cdate NUMLT 2024-01-03T00:00:00-05:30"}));
}

}  // namespace
