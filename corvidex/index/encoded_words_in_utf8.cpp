#include "index/encoded_words_in_utf8.h"

#include "mail/mime_message.h"

namespace {
bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// What DecodeHeaderValue could change in an ASCII text: the start of an encoded word or an escape sequence.
bool MayHoldEncoding(std::string_view ascii) {
  return ascii.find("=?") != std::string_view::npos || ascii.find('\x1B') != std::string_view::npos;
}
}  // namespace

std::string DecodeEncodedWordsInUtf8(std::string_view utf8) {
  // Encoded words and ISO-2022-JP sequences are ASCII from end to end, so each lies within one run of ASCII
  // bytes; such a run means the same in code page 932, which DecodeHeaderValue reads. Runs of other bytes are
  // UTF-8 characters and are never handed to it.
  std::string shown;
  shown.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const bool ascii = IsAscii(utf8[at]);
    std::size_t end = at;
    while (end < utf8.size() && IsAscii(utf8[end]) == ascii) ++end;
    const std::string_view run = utf8.substr(at, end - at);
    if (ascii && MayHoldEncoding(run)) {
      shown += DecodeHeaderValue(run);
    } else {
      shown += run;
    }
    at = end;
  }
  return shown;
}
