// Header values read back from the index: encoded words decoded for display, UTF-8 text around them untouched.
#include <gtest/gtest.h>

#include <string>

#include "index/encoded_words_in_utf8.h"

namespace {

// Each case runs a stored header value through DecodeEncodedWordsInUtf8 and compares the whole
// result byte for byte. A change that adds or drops a single space where encoded words meet
// therefore fails here.
TEST(EncodedWordsInUtf8, DecodesEncodedWordsAndKeepsTheUtf8AroundThem) {
  struct Case {
    const char* what;
    std::string stored;
    std::string shown;
  };
  // The same UTF-8 bytes serve in two ways: as plain text around encoded words, and as text that
  // must pass through unchanged. Reading them as code page 932 instead of UTF-8 would alter them.
  const std::string yamada = "\xE5\xB1\xB1\xE7\x94\xB0";               // 山田
  const std::string invoice = "\xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8";  // 請求書
  const Case cases[] = {
      {"an ISO-2022-JP subject", "=?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?=",
       "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2"},
      {"a sender's name in an encoded word", "=?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <taro@example.jp>",
       "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E <taro@example.jp>"},
      {"UTF-8 text on both sides of an encoded word", "Re: " + yamada + " =?UTF-8?B?6KuL5rGC5pu4?= " + yamada,
       "Re: " + yamada + " " + invoice + " " + yamada},
      {"adjacent encoded words join", "=?UTF-8?B?6KuL?= =?UTF-8?B?5rGC5pu4?=", invoice},
      {"raw ISO-2022-JP", "\x1B$B5D;vO?\x1B(B", "\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2"},
      {"UTF-8 that code page 932 would misread stays", yamada + " <taro@example.jp>", yamada + " <taro@example.jp>"},
      {"half-width katakana in UTF-8 stays", "\xEF\xBE\x8A\xEF\xBE\x9D\xEF\xBD\xB6\xEF\xBD\xB8",
       "\xEF\xBE\x8A\xEF\xBE\x9D\xEF\xBD\xB6\xEF\xBD\xB8"},
      {"plain ASCII stays, backslash and tilde included", "C:\\mail ~ [list 12] a=?b", "C:\\mail ~ [list 12] a=?b"},
      {"a malformed encoded word is kept as written", "=?UTF-8?B?***?= " + yamada, "=?UTF-8?B?***?= " + yamada},
      {"nothing", "", ""},
  };
  // SCOPED_TRACE puts the case's description on any failure, because the expected values are raw
  // bytes that read poorly in a report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeEncodedWordsInUtf8(c.stored), c.shown);
  }
}

}  // namespace
