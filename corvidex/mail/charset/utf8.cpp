#include "mail/charset/utf8.h"

#include <cstdint>

#include "mail/charset/utf8_append.h"

namespace {

// The well-formed sequence at bytes[i]: its length in complete (true) or, when it is cut short or ill-formed, the
// length of its longest valid beginning (at least 1), which stands for one U+FFFD as Unicode advises.
std::size_t SequenceLength(std::string_view bytes, std::size_t i, bool& complete) {
  auto at = [&](std::size_t k) { return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : std::uint8_t{0}; };
  const std::uint8_t lead = at(i);
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    complete = false;
    return 1;
  }
  std::size_t valid = 1;
  while (valid < length && at(i + valid) >= low && at(i + valid) <= high) {
    ++valid;
    low = 0x80;
    high = 0xBF;
  }
  complete = valid == length;
  return valid;
}

}  // namespace

void AppendUtf8Checked(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = i;
    while (run < bytes.size() && static_cast<std::uint8_t>(bytes[run]) < 0x80) ++run;
    out.append(bytes.data() + i, run - i);
    i = run;
    if (i == bytes.size()) break;
    bool complete = false;
    const std::size_t length = SequenceLength(bytes, i, complete);
    if (complete) {
      out.append(bytes.data() + i, length);
    } else {
      AppendUtf8(out, kReplacementCharacter);
    }
    i += length;
  }
}

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    bool complete = false;
    i += SequenceLength(bytes, i, complete);
    if (!complete) return false;
  }
  return true;
}
