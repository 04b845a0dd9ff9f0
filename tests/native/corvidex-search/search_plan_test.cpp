// What corvidex-search asks the library for: the query language, --attr added, the order, and the query as it
// shows it in --json and on the error stream.
#include "search_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvidex_search {
namespace {

// 540 is the offset of +09:00 in minutes; date filters are read against this clock, so
// date:2009-08 in the JSON case becomes month bounds written at +09:00.
constexpr QueryClock kJapanNoon{1250737200, 540};  // 2009-08-20T12:00:00+09:00

// A parse failure is recorded as a failure of the calling test, but the plan is still made from
// whatever arguments came out.
SearchPlan Plan(const std::vector<std::string>& args) {
  const ArgumentParse parse = ParseSearchArguments(args);
  EXPECT_TRUE(parse.Ok()) << parse.error;
  return PlanSearch(parse.arguments, kJapanNoon);
}

// Plain words all become required, joined by AND, and an empty order leaves the ranking to the
// library.
TEST(SearchPlan, WordsAreAllRequiredInTheLibrarysOwnOrder) {
  const SearchPlan plan = Plan({"--max", "7", "紅葉狩り", "温泉旅館"});
  ASSERT_TRUE(plan.Ok());
  EXPECT_EQ(plan.query.phrase, "紅葉狩り AND 温泉旅館");
  EXPECT_EQ(plan.query.maxHits, 7);
  EXPECT_EQ(plan.order, "");
}

// With no plain word left, from: becomes an @author expression placed before the --attr ones, the
// exclusion stays in the phrase after [UVSET], and the hits are listed newest first.
TEST(SearchPlan, OnlyFiltersListTheNewestFirstWithAttrAfterTheQuerysOwn) {
  const SearchPlan plan = Plan({"from:山田 太郎", "--attr", "@x-mailer STRINC Edmax", "-広告"});
  ASSERT_TRUE(plan.Ok());
  EXPECT_EQ(plan.query.phrase, "[UVSET] ANDNOT 広告");
  EXPECT_EQ(plan.query.attributeExpressions,
            (std::vector<std::string>{"@author ISTRINC 山田 太郎", "@x-mailer STRINC Edmax"}));
  EXPECT_EQ(plan.order, kNewestFirst);
}

TEST(SearchPlan, AttrAloneListsTheNewestFirst) {
  const SearchPlan plan = Plan({"--attr", "@uri ISTRBW cvdx:"});
  ASSERT_TRUE(plan.Ok());
  EXPECT_EQ(plan.query.phrase, "");
  EXPECT_EQ(plan.order, kNewestFirst);
}

// OR alone, a lone dash and an empty filter each read as nothing, so the plan is refused and names
// all three, joined by ", ".
TEST(SearchPlan, AQueryReadAsNothingIsRefusedWithWhatWasIgnored) {
  const SearchPlan plan = Plan({"OR", "-", "from:"});
  EXPECT_FALSE(plan.Ok());
  EXPECT_NE(plan.problem.find("nothing to search for"), std::string::npos) << plan.problem;
  EXPECT_NE(plan.problem.find("OR, -, from:"), std::string::npos) << plan.problem;
}

// The note is empty when every word was understood; otherwise it shows the reading, with what was
// not understood in quotes, and then lists it.
TEST(SearchPlan, TellsHowAQueryWasReadOnlyWhenSomethingWasNotUnderstood) {
  EXPECT_EQ(ReadingNote(Plan({"紅葉", "from:山田"})), "");
  EXPECT_EQ(ReadingNote(Plan({"紅葉", "after:2009-13", "OR"})),
            "read as: 紅葉 \"after:2009-13\" (not understood, ignored or searched as words: after:2009-13, OR)");
}

// The package's estraier.dll has no regular expressions: a query that asks for one is refused whole, naming what
// asked, rather than searched without it.
TEST(SearchPlan, RefusesWhatNeedsARegularExpressionNamingIt) {
  // An empty named list means the query must be allowed: rx as a value, STRRX as a plain word and
  // [BW] ask for no regular expression, while lower-case !strrx still does.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> named;  // empty: not refused
  } cases[] = {
      {{"--attr", "@title ISTRRX ^re:", "見積"}, {"the operator ISTRRX", "--attr \"@title ISTRRX ^re:\""}},
      {{"--attr", "@author !strrx a", "--attr", "@title STRRX b"}, {"operator !strrx", "operator STRRX"}},
      {{"見積", "[RX]", "^inv"}, {"the wildcard [RX] (\"[RX] ^inv\")"}},
      {{"--attr", "@title ISTRINC rx", "STRRX", "[BW]"}, {}},
  };
  for (const auto& c : cases) {
    const SearchPlan plan = Plan(c.args);
    SCOPED_TRACE(plan.queryText);
    EXPECT_EQ(plan.unavailable.empty(), c.named.empty()) << plan.unavailable;
    for (const std::string& named : c.named) EXPECT_NE(plan.unavailable.find(named), std::string::npos) << named;
    if (!c.named.empty()) {
      EXPECT_NE(plan.unavailable.find("regular expressions are not available"), std::string::npos);
    }
  }
}

// The full-width from: is read as from:, date: widens to after: and before: bounds, a"b is read as
// a and "b", and the quotes are escaped; the attributes from the query come before the --attr one,
// and the text ends in a newline.
TEST(SearchPlan, JsonGivesTheQueryAsUnderstood) {
  const SearchPlan plan = Plan({"ｆｒｏｍ：山田", "date:2009-08", "a\"b", "--attr", "@cc ISTRINC x"});
  EXPECT_EQ(FormatQueryJson(plan),
            "{\"query\":\"ｆｒｏｍ：山田 date:2009-08 a\\\"b\",\"reading\":\"from:山田 after:2009-08-01 "
            "before:2009-09-01 a \\\"b\\\"\",\"phrase\":\"a AND b\",\"attributes\":[\"@author ISTRINC 山田\","
            "\"@cdate NUMGE 2009-08-01T00:00:00+09:00\",\"@cdate NUMLT 2009-09-01T00:00:00+09:00\",\"@cc ISTRINC "
            "x\"],\"order\":\"\",\"notUnderstood\":[]}\n");
}

}  // namespace
}  // namespace corvidex_search
