/*
 * Decodes ISO-2022-JP as a state machine over the current G0 shift. ReadEscape recognises escape
 * sequences and updates the shift and whether G2 holds Latin-1. SO and SI switch to katakana and
 * back, and the main loop decodes each byte according to the shift in force. JIS X 0208 pairs go
 * through the code page 932 table, ASCII-shift runs go through AppendCp932, and HasIso2022JpEscape
 * reuses ReadEscape to detect the encoding without decoding.
 */
#include "mail/charset/iso_2022_jp.h"

#include <cstdint>

#include "mail/charset/cp932.h"
#include "mail/charset/utf8_append.h"

namespace {

constexpr char kEscape = '\x1B';
constexpr char kShiftOut = '\x0E';
constexpr char kShiftIn = '\x0F';

enum class Shift {
  kAscii,
  kKana,
  kJisX0208,
  kUnmappedDoubleByte,  // a two-byte set code page 932 has no characters of
};

// The escape sequence at bytes[at] (an ESC): its length, and the shift it selects through shift (left alone for
// sequences that select no shift of G0). 0 when it is no sequence this reader knows.
std::size_t ReadEscape(std::string_view bytes, std::size_t at, Shift& shift, bool& g2Latin1) {
  // at indexes an ESC inside bytes, so at + 1 is at most bytes.size() and substr yields an empty
  // view rather than throwing.
  const std::string_view rest = bytes.substr(at + 1);
  auto starts = [&](std::string_view prefix) { return rest.substr(0, prefix.size()) == prefix; };
  // The comma operator assigns the shift and then returns the length, which counts the ESC: "ESC (
  // B" is 3 bytes.
  if (starts("(B") || starts("(J") || starts("(H")) return shift = Shift::kAscii, 3;
  if (starts("(I")) return shift = Shift::kKana, 3;
  if (starts("$@") || starts("$B")) return shift = Shift::kJisX0208, 3;
  if (starts("&@")) return 3;  // announces the 1990 revision; the ESC $ B after it selects the set
  if (starts("$(O") || starts("$(Q") || starts("$(B")) return shift = Shift::kJisX0208, 4;
  // "$A" has no '(' and so is 3 bytes long, while the other sequences here are 4.
  if (starts("$(D") || starts("$(P") || starts("$(C") || starts("$A") || starts("$(A")) {
    shift = Shift::kUnmappedDoubleByte;
    return starts("$A") ? 3 : 4;
  }
  // These designate G2 and affect only later ESC N single shifts, not the current shift.
  if (starts(".A")) return g2Latin1 = true, 3;
  if (starts(".F")) return g2Latin1 = false, 3;
  // A return of 0 tells the caller to skip only the ESC byte.
  return 0;
}

// Space counts as a control here, so in a two-byte shift a space passes through unpaired.
bool IsControl(std::uint8_t byte) { return byte < 0x21 || byte == 0x7F; }

}  // namespace

void AppendIso2022Jp(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  Shift shift = Shift::kAscii;
  // This remembers the shift that SI returns to after SO.
  Shift beforeShiftOut = Shift::kAscii;
  bool g2Latin1 = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == kEscape) {
      if (bytes.substr(i + 1, 1) == "N") {  // single shift of one G2 character
        // The shifted byte must not be a control once its high bit is cleared. With G2 as Latin-1,
        // 0x41 becomes U+00C1. Otherwise only ESC N is consumed, and the next byte is read anew.
        if (i + 2 < bytes.size() && !IsControl(static_cast<std::uint8_t>(bytes[i + 2]) & 0x7F)) {
          AppendUtf8(out, g2Latin1 ? 0x80 | static_cast<std::uint8_t>(bytes[i + 2]) : kReplacementCharacter);
          i += 3;
        } else {
          i += 2;
        }
        continue;
      }
      const std::size_t length = ReadEscape(bytes, i, shift, g2Latin1);
      // After an unknown sequence, the bytes after the ESC are read as text in the current shift.
      i += length ? length : 1;
      continue;
    }
    if (c == kShiftOut) {
      // A repeated SO does not overwrite the saved shift with kana, so one SI still returns to the
      // shift in force before the first SO.
      if (shift != Shift::kKana) beforeShiftOut = shift;
      shift = Shift::kKana;
      ++i;
      continue;
    }
    if (c == kShiftIn) {
      // An SI outside the kana shift changes nothing.
      if (shift == Shift::kKana) shift = beforeShiftOut;
      ++i;
      continue;
    }
    if (IsControl(byte)) {
      out.push_back(c);
      ++i;
      continue;
    }
    switch (shift) {
      case Shift::kAscii: {
        std::size_t run = i;
        while (run < bytes.size() && bytes[run] != kEscape && bytes[run] != kShiftOut && bytes[run] != kShiftIn) ++run;
        AppendCp932(bytes.substr(i, run - i), out);
        i = run;
        break;
      }
      case Shift::kKana:
        // The 8-bit form 0xA1-0xDF is masked to 0x21-0x5F, and other bytes are passed as they are:
        // 0xB1 gives U+FF71, and a byte above 0x5F gives U+FFFD.
        if (byte >= 0xA1 && byte <= 0xDF) {
          AppendJisX0201Kana(byte & 0x7F, out);
        } else {
          AppendJisX0201Kana(byte, out);
        }
        ++i;
        break;
      case Shift::kJisX0208:
      case Shift::kUnmappedDoubleByte: {
        // Without a following non-control byte, the first byte alone becomes U+FFFD. The next
        // byte, such as a line feed, is then read anew.
        const bool pair =
            i + 1 < bytes.size() && !IsControl(static_cast<std::uint8_t>(bytes[i + 1])) && bytes[i + 1] != kEscape;
        if (!pair) {
          AppendUtf8(out, kReplacementCharacter);
          ++i;
          break;
        }
        if (shift == Shift::kJisX0208) {
          // AppendJisX0208 turns bytes outside 0x21-0x7E into U+FFFD, and both bytes are still
          // consumed.
          AppendJisX0208(byte, static_cast<std::uint8_t>(bytes[i + 1]), out);
        } else {
          AppendUtf8(out, kReplacementCharacter);
        }
        i += 2;
        break;
      }
    }
  }
}

bool HasIso2022JpEscape(std::string_view bytes) {
  for (std::size_t at = bytes.find(kEscape); at != std::string_view::npos; at = bytes.find(kEscape, at + 1)) {
    Shift shift = Shift::kAscii;
    bool g2Latin1 = false;
    // Each ESC is tried in turn, and the shift and G2 state ReadEscape writes are thrown away.
    if (ReadEscape(bytes, at, shift, g2Latin1) != 0) return true;
  }
  return false;
}
