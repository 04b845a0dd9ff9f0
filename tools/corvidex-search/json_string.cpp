/*
 * Writes a string as a quoted JSON string. Quotes, backslashes and control bytes are escaped, and
 * only valid UTF-8 is copied through. Each invalid byte becomes U+FFFD, so the output is always
 * valid UTF-8 even when an index holds raw bytes in another encoding.
 */
#include "json_string.h"

#include <cstdint>

namespace corvidex_search {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of text, or 0 when its first byte starts none. Overlong forms,
// surrogates and code points above U+10FFFF are invalid.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  // Leads 0xC0 and 0xC1 are excluded because they could only form overlong encodings of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // For lead E0, a second byte of at least A0 rules out overlong three-byte forms. For lead ED,
    // a second byte of at most 9F rules out the surrogates U+D800 to U+DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // For lead F0, a second byte of at least 90 rules out overlong forms. For lead F4, a second
    // byte of at most 8F keeps the code point at or below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is invalid; for example, a lone "\xC3" returns 0
  // here.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<std::uint8_t>(text[0]);
    std::size_t consumed = 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else if (const std::size_t length = Utf8SequenceLength(text); length > 0) {
          out.append(text.substr(0, length));
          consumed = length;
        } else {
          // Only one byte is consumed, so the bytes after an invalid lead are each examined again,
          // and each may start a valid sequence.
          out += kReplacementCharacter;
        }
    }
    text.remove_prefix(consumed);
  }
  out += '"';
}

}  // namespace corvidex_search
