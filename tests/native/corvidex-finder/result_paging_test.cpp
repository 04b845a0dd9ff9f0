// Paging through the hits: the ranks a page shows and where the neighbouring pages begin, at both ends.
#include "result_paging.h"

#include <gtest/gtest.h>

namespace {

using corvidex_finder::GroupDigits;
using corvidex_finder::NextPageSkip;
using corvidex_finder::PagePosition;
using corvidex_finder::PreviousPageSkip;

struct Case {
  int skip, total;
  int first, last;
  bool previous, next;
  int nextSkip, previousSkip;
};

class ResultPaging : public ::testing::TestWithParam<Case> {};

TEST_P(ResultPaging, PagesOfTen) {
  const Case& c = GetParam();
  const PagePosition page{c.skip, c.total};
  EXPECT_EQ(page.First(), c.first);
  EXPECT_EQ(page.Last(10), c.last);
  EXPECT_EQ(page.HasPrevious(), c.previous);
  EXPECT_EQ(page.HasNext(10), c.next);
  EXPECT_EQ(NextPageSkip(page, 10), c.nextSkip);
  EXPECT_EQ(PreviousPageSkip(page, 10), c.previousSkip);
}

INSTANTIATE_TEST_SUITE_P(Table, ResultPaging,
                         ::testing::Values(Case{0, 0, 0, 0, false, false, 0, 0},       // nothing found
                                           Case{0, 7, 1, 7, false, false, 0, 0},       // one short page
                                           Case{0, 10, 1, 10, false, false, 0, 0},     // exactly one page
                                           Case{0, 25, 1, 10, false, true, 10, 0},     // first of three
                                           Case{10, 25, 11, 20, true, true, 20, 0},    // middle
                                           Case{20, 25, 21, 25, true, false, 20, 10},  // last, short
                                           Case{5, 25, 6, 15, true, true, 15, 0}));    // off the grid

TEST(ResultPagingDigits, GroupsThousands) {
  EXPECT_EQ(GroupDigits(0), "0");
  EXPECT_EQ(GroupDigits(999), "999");
  EXPECT_EQ(GroupDigits(1000), "1,000");
  EXPECT_EQ(GroupDigits(50000), "50,000");
  EXPECT_EQ(GroupDigits(1234567), "1,234,567");
  EXPECT_EQ(GroupDigits(-1234), "-1,234");
}

}  // namespace
