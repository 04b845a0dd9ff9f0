// The date column: the message's own date and time in a short form, or the field as it is when it is no date.
#include "hit_date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using corvidex_finder::DisplayDate;

struct Case {
  const char* name;
  std::string date;
  std::string shown;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HitDate : public ::testing::TestWithParam<Case> {};

TEST_P(HitDate, IsShown) { EXPECT_EQ(DisplayDate(GetParam().date), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Table, HitDate,
    ::testing::Values(Case{"mail_form", "Sun, 09 Aug 2009 19:04:00 +0900", "2009/08/09 19:04"},
                      Case{"one_digit_day_no_seconds", "Mon, 1 Jan 2024 9:05 +0900", "2024/01/01 09:05"},
                      Case{"no_day_name_upper_case_month", "3 JAN 2024 15:30:00 GMT", "2024/01/03 15:30"},
                      Case{"w3c_form", "2023-12-24T10:00:00+09:00", "2023/12/24 10:00"},
                      Case{"no_such_month", "Sun, 09 Foo 2009 19:04:00 +0900", "Sun, 09 Foo 2009 19:04:00 +0900"},
                      Case{"no_time", "09 Aug 2009", "09 Aug 2009"},
                      Case{"hour_out_of_range", "09 Aug 2009 25:04", "09 Aug 2009 25:04"},
                      Case{"words", "yesterday", "yesterday"}, Case{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
