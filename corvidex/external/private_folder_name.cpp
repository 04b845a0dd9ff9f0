/*
 * Makes and parses the names of private temporary folders: PrivateFolderName writes the prefix and
 * three numbers as fixed-width hex, and PrivateFolderMaker accepts only that exact shape and gives
 * back its first number.
 */
#include "external/private_folder_name.h"

namespace {

constexpr std::size_t kHexDigits = 8;

void AppendHex(std::string& text, unsigned value) {
  // Most significant digit first, always eight: 420 (0x1a4) becomes 000001a4.
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back("0123456789abcdef"[(value >> shift) & 0xF]);
}

// Eight lower-case hexadecimal digits at the start of text.
std::optional<unsigned> ReadHex(std::string_view text) {
  if (text.size() < kHexDigits) return std::nullopt;
  unsigned value = 0;
  for (const char c : text.substr(0, kHexDigits)) {
    const unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                           : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                                  : 16;
    if (digit == 16) return std::nullopt;
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace

std::string PrivateFolderName(unsigned processId, unsigned counter, unsigned tickCount) {
  std::string name(kPrivateFolderPrefix);
  AppendHex(name, processId);
  name += '-';
  AppendHex(name, counter);
  name += '-';
  AppendHex(name, tickCount);
  return name;
}

std::optional<unsigned> PrivateFolderMaker(std::string_view name) {
  // Prefix, three 8-digit fields and two dashes: 30 characters with the four-letter prefix.
  constexpr std::size_t kLength = kPrivateFolderPrefix.size() + 3 * kHexDigits + 2;
  if (name.size() != kLength || name.substr(0, kPrivateFolderPrefix.size()) != kPrivateFolderPrefix) {
    return std::nullopt;
  }
  name.remove_prefix(kPrivateFolderPrefix.size());
  const std::optional<unsigned> maker = ReadHex(name);
  for (int field = 0; field < 2; ++field) {
    name.remove_prefix(kHexDigits);
    // Each later field must follow a dash and be eight lower-case digits; the length checked above
    // keeps front() inside the name.
    if (name.front() != '-' || !ReadHex(name.substr(1))) return std::nullopt;
    name.remove_prefix(1);
  }
  return maker;
}
