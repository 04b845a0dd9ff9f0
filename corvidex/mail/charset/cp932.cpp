#include "mail/charset/cp932.h"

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
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII are the bulk of most text: copy them at once.
    std::size_t run = i;
    while (run < bytes.size() && static_cast<std::uint8_t>(bytes[run]) < 0x80) ++run;
    out.append(bytes.data() + i, run - i);
    if (run == bytes.size()) break;
    i = run;

    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    const int lead = LeadIndex(byte);
    if (lead < 0) {
      const char32_t code = kCp932SingleByte[byte];
      AppendUtf8(out, code ? code : kReplacementCharacter);
      ++i;
      continue;
    }
    if (i + 1 < bytes.size() && IsTrail(static_cast<std::uint8_t>(bytes[i + 1]))) {
      const char32_t code = DoubleByte(lead, static_cast<std::uint8_t>(bytes[i + 1]));
      AppendUtf8(out, code ? code : kReplacementCharacter);
      i += 2;
    } else {
      AppendUtf8(out, kReplacementCharacter);
      ++i;
    }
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
