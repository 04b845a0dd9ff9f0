/*
 * Decodes Latin-1, Latin-9 and Windows-1252 one byte at a time. ASCII is copied, and every other
 * byte starts as the code point equal to its value, the Latin-1 reading. Latin-9 then adjusts
 * eight of these, and Windows-1252 uses a table for 0x80-0x9F.
 */
#include "mail/charset/single_byte.h"

#include <cstdint>

#include "mail/charset/utf8_append.h"

namespace {

// 0x80-0x9F of Windows-1252; 0 where undefined.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The eight places where ISO-8859-15 differs from ISO-8859-1.
char32_t Latin9(std::uint8_t byte) {
  // Any other byte keeps its Latin-1 value.
  switch (byte) {
    case 0xA4:
      return 0x20AC;
    case 0xA6:
      return 0x0160;
    case 0xA8:
      return 0x0161;
    case 0xB4:
      return 0x017D;
    case 0xB8:
      return 0x017E;
    case 0xBC:
      return 0x0152;
    case 0xBD:
      return 0x0153;
    case 0xBE:
      return 0x0178;
    default:
      return byte;
  }
}

}  // namespace

void AppendSingleByte(SingleByteCharset charset, std::string_view bytes, std::string& out) {
  // This covers ASCII only; each higher byte adds two or three bytes of UTF-8.
  out.reserve(out.size() + bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
      continue;
    }
    // For example, 0xE9 gives U+00E9, written as two bytes.
    char32_t code = byte;
    if (charset == SingleByteCharset::kLatin9) code = Latin9(byte);
    // From 0xA0 upward, Windows-1252 matches Latin-1. 0x80 maps through index 0 to U+20AC, and
    // 0x81 hits a 0 and becomes U+FFFD.
    if (charset == SingleByteCharset::kWindows1252 && byte < 0xA0) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) code = kReplacementCharacter;
    }
    AppendUtf8(out, code);
  }
}
