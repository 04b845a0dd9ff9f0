/*
 * Decodes UTF-16 two bytes at a time into UTF-8, joining surrogate pairs into one character.
 */
#include "mail/attachments/utf16.h"

#include "mail/charset/utf8_append.h"

void AppendUtf16(std::string_view bytes, bool bigEndian, std::string& out) {
  // Three bytes per unit is the most a single unit gives in UTF-8; a pair gives four bytes for two
  // units.
  out.reserve(out.size() + bytes.size() / 2 * 3);
  auto unit = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t code = unit(at);
    // A high surrogate is paired only when two more bytes follow and form a low surrogate: D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    AppendUtf8(out, code);  // a lone surrogate comes out as U+FFFD
  }
  // An odd last byte gives U+FFFD.
  if (at < bytes.size()) AppendUtf8(out, kReplacementCharacter);
}
