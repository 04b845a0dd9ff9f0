/*
 * Decodes EUC-JP by clearing the high bit of each two-byte or SS2 sequence and passing the
 * resulting JIS codes to the code page 932 helpers.
 */
#include "mail/charset/euc_jp.h"

#include <cstdint>

#include "mail/charset/cp932.h"
#include "mail/charset/utf8_append.h"

namespace {
constexpr std::uint8_t kSingleShift2 = 0x8E;
constexpr std::uint8_t kSingleShift3 = 0x8F;

bool IsHigh(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }
}  // namespace

void AppendEucJp(std::string_view bytes, std::string& out) {
  // This is a reservation, not a bound: a stray byte grows to three bytes of U+FFFD.
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  // Past the end, at() returns 0, so a sequence cut short fails its lookahead and only its lead
  // byte becomes U+FFFD.
  auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0}; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t byte = at(i);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (IsHigh(byte) && IsHigh(at(i + 1))) {
      // For example, 0xB0 0xA1 becomes row and cell bytes 0x30 0x21.
      AppendJisX0208(byte & 0x7F, at(i + 1) & 0x7F, out);
      i += 2;
    } else if (byte == kSingleShift2 && at(i + 1) >= 0xA1 && at(i + 1) <= 0xDF) {
      AppendJisX0201Kana(at(i + 1) & 0x7F, out);
      i += 2;
    } else if (byte == kSingleShift3 && IsHigh(at(i + 1)) && IsHigh(at(i + 2))) {
      // All three bytes are consumed, giving one replacement for the whole JIS X 0212 character.
      AppendUtf8(out, kReplacementCharacter);
      i += 3;
    } else {
      AppendUtf8(out, kReplacementCharacter);
      ++i;
    }
  }
}
