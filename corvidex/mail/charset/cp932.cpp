#include "mail/charset/cp932.h"

#include <algorithm>

#include "mail/charset/cp932_table.h"
#include "mail/charset/utf8_append.h"

namespace {

int LeadIndex(std::uint8_t byte) {
  if (byte >= 0x81 && byte <= 0x9F) return byte - 0x81;
  if (byte >= 0xE0 && byte <= 0xFC) return byte - 0xE0 + 0x1F;
  return -1;
}

bool IsTrail(std::uint8_t byte) { return byte >= kCp932TrailFirst && byte <= kCp932TrailLast && byte != 0x7F; }

char32_t DoubleByte(int leadIndex, std::uint8_t trail) {
  return kCp932DoubleByte[leadIndex * kCp932TrailCount + (trail - kCp932TrailFirst)];
}

}  // namespace

void AppendCp932(std::string_view bytes, std::string& out) {
  // The text is written straight into out, a chunk at a time: a byte becomes at most 3 bytes of UTF-8 (a
  // half-width katakana), and a chunk may end inside a double byte, whose trail byte then comes from the next one.
  constexpr std::size_t kChunk = 16384;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t chunkEnd = std::min(bytes.size(), i + kChunk);
    const std::size_t written = out.size();
    out.resize(written + (chunkEnd - i) * 3 + 3);
    char* const begin = out.data();
    char* cursor = begin + written;
    while (i < chunkEnd) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte < 0x80) {
        *cursor++ = static_cast<char>(byte);
        ++i;
        continue;
      }
      const int lead = LeadIndex(byte);
      char32_t code;
      if (lead < 0) {
        code = kCp932SingleByte[byte];
        ++i;
      } else if (i + 1 < bytes.size() && IsTrail(static_cast<std::uint8_t>(bytes[i + 1]))) {
        code = DoubleByte(lead, static_cast<std::uint8_t>(bytes[i + 1]));
        i += 2;
      } else {
        code = 0;
        ++i;
      }
      cursor = PutUtf8(cursor, code ? code : kReplacementCharacter);
    }
    out.resize(static_cast<std::size_t>(cursor - begin));
  }
}

void AppendJisX0208(std::uint8_t first, std::uint8_t second, std::string& out) {
  if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) {
    AppendUtf8(out, kReplacementCharacter);
    return;
  }
  // Rows pair up into one Shift_JIS lead byte; odd rows take the lower trail bytes (skipping 0x7F), even rows the
  // upper ones.
  const std::uint8_t lead = static_cast<std::uint8_t>(((first + 1) >> 1) + (first <= 0x5E ? 0x70 : 0xB0));
  std::uint8_t trail;
  if (first & 1) {
    trail = static_cast<std::uint8_t>(second + (second >= 0x60 ? 0x20 : 0x1F));
  } else {
    trail = static_cast<std::uint8_t>(second + 0x7E);
  }
  const char32_t code = DoubleByte(LeadIndex(lead), trail);
  AppendUtf8(out, code ? code : kReplacementCharacter);
}

void AppendJisX0201Kana(std::uint8_t byte, std::string& out) {
  AppendUtf8(out, byte >= 0x21 && byte <= 0x5F ? 0xFF61 + (byte - 0x21) : kReplacementCharacter);
}
