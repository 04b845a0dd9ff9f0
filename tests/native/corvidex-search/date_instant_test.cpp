// The instant of a message's date, by which hits of the index and the recent-mail database are put in date order.
#include "date_instant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using corvidex_search::DateInstant;

constexpr long long k20090814T01Z = 1250211600;  // 2009-08-14T01:00:00Z

struct DateCase {
  const char* text;
  std::optional<long long> instant;
};

const DateCase kCases[] = {
    {"2009-08-14T10:00:00+09:00", k20090814T01Z},
    {"2009-08-13T21:00:00-04:00", k20090814T01Z},
    {"2009-08-14T01:00:00.250Z", k20090814T01Z},
    {"2009-08-14T01:00", k20090814T01Z},  // no zone: UTC
    {"2009-08-14", k20090814T01Z - 3600},
    {"Fri, 14 Aug 2009 10:00:00 +0900", k20090814T01Z},
    {"14 Aug 09 01:00 GMT", k20090814T01Z},
    {"Thu, 13 Aug 2009 21:00:00 EDT", k20090814T01Z},
    {"Fri, 14 Aug 2009 10:00:00 +0900 (JST)", k20090814T01Z},
    {"  Fri,  14 aug 2009 10:00:00 JST ", k20090814T01Z},
    {"2000-03-01T00:00:00Z", 951868800},  // after a leap day
    {"", std::nullopt},
    {"some day", std::nullopt},
    {"2009-13-14T10:00:00+09:00", std::nullopt},
    {"Fri, 14 Aug 2009 10:00:00 +09", std::nullopt},
    {"Fri, 14 Aug 2009 25:00:00 +0900", std::nullopt},
    {"2009-08-14T10:00:00+09:00 later", std::nullopt},
};

TEST(DateInstant, ReadsTheW3cAndTheMailFormToTheSameInstant) {
  for (const DateCase& c : kCases) EXPECT_EQ(DateInstant(c.text), c.instant) << c.text;
}

}  // namespace
