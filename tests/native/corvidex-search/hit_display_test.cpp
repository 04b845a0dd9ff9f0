// What corvidex-search shows of a hit: sender and subject decoded, the URI that Pickwire opens left as stored.
#include "hit_display.h"

#include <gtest/gtest.h>

namespace {

using corvidex_search::ForDisplay;
using corvidex_search::SearchHit;

TEST(HitDisplay, DecodesSenderAndSubjectOnly) {
  // A hit of an index written without decoding; the folder name spells an encoded word on purpose.
  const SearchHit stored{9, "cvdx:Account\\=?UTF-8?B?6KuL?=\\0001.eml",
                         "=?UTF-8?B?6KuL?=", "=?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <taro@example.jp>",
                         "Re: =?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?="};
  const SearchHit shown = ForDisplay(stored);
  EXPECT_EQ(shown.id, 9);
  EXPECT_EQ(shown.uri, stored.uri);
  EXPECT_EQ(shown.date, stored.date);
  EXPECT_EQ(shown.from, "山田太郎 <taro@example.jp>");
  EXPECT_EQ(shown.subject, "Re: 会議の議事録");
}

}  // namespace
