/*
 * Turns query text into sound UTF-8 and normalizes its characters. Each byte position is decoded,
 * and a byte that begins no sound sequence becomes U+FFFD, consuming one byte. A sound character
 * is folded to its ASCII or space form and re-encoded. Yen signs and letter case are handled by
 * separate passes over the bytes.
 */
#include "query_text.h"

#include "mail/charset/utf8_append.h"

namespace corvidex_search {

namespace {

// The code point of the UTF-8 sequence at text[pos] and its length; length 0 for a byte that begins no sound
// sequence (stray continuation bytes, overlong forms, surrogates, values beyond U+10FFFF, sequences cut short).
struct DecodedChar {
  char32_t value = 0;
  std::size_t length = 0;
};

DecodedChar DecodeAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  // The lead byte fixes the length and the smallest value that length may carry. For example, C0
  // 80 decodes to 0, which is below 0x80, so that overlong form is refused.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (pos + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

char32_t FoldChar(char32_t c) {
  if (c < 0x20 || c == 0x7F || c == 0x3000) return U' ';
  // Full-width forms shift down by 0xFF01 - 0x21: U+FF01 becomes '!' and U+FF5E becomes '~'.
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
  switch (c) {
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x301D:
    case 0x301E:
    case 0x301F:
      return U'"';
    default:
      return c;
  }
}

}  // namespace

std::string FoldQueryText(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const DecodedChar decoded = DecodeAt(utf8, pos);
    if (decoded.length == 0) {
      AppendUtf8(folded, kReplacementCharacter);
      // Only one byte is consumed, so a cut-short sequence like E3 81 at the end gives two
      // replacement characters, one per byte.
      ++pos;
      continue;
    }
    AppendUtf8(folded, FoldChar(decoded.value));
    pos += decoded.length;
  }
  return folded;
}

std::string FoldYenSigns(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (utf8.substr(pos).starts_with("\xC2\xA5")) {
      folded += '\\', pos += 2;
    } else if (utf8.substr(pos).starts_with("\xEF\xBF\xA5")) {
      folded += '\\', pos += 3;
    } else {
      folded += utf8[pos++];
    }
  }
  return folded;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Bytes of multi-byte UTF-8 are 0x80 or above and are never changed, so Japanese text passes
    // unaltered.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace corvidex_search
