// The character set converters, as one table of known characters and the text each gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/charset/charset.h"

namespace {

// One row: bytes in the given character set and the UTF-8 text that decoding them must give;
// undecodable input shows up as U+FFFD in the expected text.
struct CharsetCase {
  const char* what;
  Charset charset;
  std::string bytes;
  std::string text;
};

TEST(MimeCharsetTest, KnownCharactersConvert) {
  // In the UTF-8 row each of the five bytes before "z" gives its own U+FFFD, so neither the
  // overlong pair nor the three-byte surrogate is replaced as one unit.
  const std::vector<CharsetCase> cases = {
      {"code page 932 kanji", Charset::kCodePage932, "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
      {"code page 932 half-width kana", Charset::kCodePage932, "\xB1\xDF", "ｱﾟ"},
      {"NEC special character", Charset::kCodePage932, "\x87\x40\x87\x90", "①≒"},
      {"IBM extension and its NEC-selected twin", Charset::kCodePage932, "\xFB\xFC\xEE\xE0", "髙髙"},
      {"user-defined area", Charset::kCodePage932, "\xF0\x40", "\xEE\x80\x80"},
      {"a lead byte without a trail keeps the line feed", Charset::kCodePage932, "a\x82\nb", "a\uFFFD\nb"},
      {"EUC-JP kanji, SS2 kana, SS3 JIS X 0212", Charset::kEucJp, "\xC6\xFC\x8E\xB1\x8F\xB0\xA1", "日ｱ\uFFFD"},
      {"EUC-JP NEC-selected IBM extension", Charset::kEucJp, "\xFC\xE2", "髙"},
      {"ISO-2022-JP kanji and JIS X 0201 kana", Charset::kIso2022Jp, "\x1B$BF|\x1B(I1\x1B(Ba", "日ｱa"},
      {"ISO-2022-JP SO/SI kana", Charset::kIso2022Jp, "x\x0E\x31\x32\x0Fy", "xｱｲy"},
      {"ISO-2022-JP-2 JIS X 0212 and Latin-1 single shift", Charset::kIso2022Jp, "\x1B$(D\x30\x21\x1B(B\x1B.A\x1BNi",
       "\uFFFDé"},
      {"ISO-2022-JP-3 plane 1 read as JIS X 0208", Charset::kIso2022Jp, "\x1B$(QF|\x1B(B", "日"},
      {"UTF-8 overlong form and surrogate", Charset::kUtf8, "\xC0\xAF\xED\xA0\x80z", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz"},
  };
  for (const CharsetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts empty for each row, so the comparison covers only what this row's bytes produced.
    std::string text;
    AppendDecoded(c.charset, c.bytes, text);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
