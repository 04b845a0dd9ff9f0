// Appending Unicode scalar values to UTF-8 text, shared by every decoder of a character set.
#pragma once

#include <string>

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes code point as UTF-8 at out, which has room for 4 bytes; returns the end of what it wrote. A surrogate or a
// value beyond U+10FFFF is written as U+FFFD.
inline char* PutUtf8(char* out, char32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
    return out;
  }
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacementCharacter;
  if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

// Appends code point as UTF-8, as PutUtf8 writes it.
inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
    return;
  }
  char buffer[4];
  out.append(buffer, PutUtf8(buffer, code));
}
