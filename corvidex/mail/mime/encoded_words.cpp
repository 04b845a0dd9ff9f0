/*
 * Decodes the RFC 2047 encoded words of a header value into UTF-8. DecodeEncodedWords tries each
 * "=?" with ReadEncodedWord. A well-formed word becomes pending bytes, and later words with only
 * blanks before them and the same charset are appended to those bytes. AppendWordBytes then
 * converts the whole run at once, so a character split across words is read whole. Plain text
 * between words, and malformed words (which are never consumed), go through AppendUnlabelled.
 */
#include "mail/mime/encoded_words.h"

#include <optional>

#include "mail/charset/charset.h"
#include "mail/mime/transfer_encoding.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Printable ASCII without the specials that may not stand in a charset name; '?' is among them, so
// the scan of "=?utf-8?B?" stops after "utf-8".
bool IsCharsetByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && c != '?' && c != '=' && c != '"' && c != '(' && c != ')' && c != ',' &&
         c != ';' && c != '<' && c != '>';
}

bool IsBase64Byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

struct EncodedWord {
  std::string_view charset;
  std::string bytes;    // the decoded text, still in charset
  std::size_t end = 0;  // just after the closing "?="
};

// The encoded word that starts at value[at] ("=?"), if it is well-formed. Each scan stops at the next '?', so that
// trying every "=?" of a value costs time linear in its length.
std::optional<EncodedWord> ReadEncodedWord(std::string_view value, std::size_t at) {
  std::size_t i = at + 2;
  const std::size_t charsetStart = i;
  while (i < value.size() && IsCharsetByte(value[i])) ++i;
  // The charset must be non-empty and be followed by "?X?"; the test i + 2 >= size rejects a value
  // that ends before the second '?'.
  if (i == charsetStart || i + 2 >= value.size() || value[i] != '?' || value[i + 2] != '?') return std::nullopt;
  const std::string_view charset = value.substr(charsetStart, i - charsetStart);
  const char encoding = value[i + 1];
  const bool base64 = encoding == 'B' || encoding == 'b';
  if (!base64 && encoding != 'Q' && encoding != 'q') return std::nullopt;

  i += 3;
  const std::size_t textStart = i;
  std::string text;  // without the blanks a fold may have put inside it
  // The text runs to the next '?'. Base64 letters are checked here, so a B word holding anything
  // else is kept as written instead of decoded.
  while (i < value.size() && value[i] != '?') {
    const char c = value[i++];
    if (IsBlank(c)) continue;
    if (base64 && !IsBase64Byte(c)) return std::nullopt;
    text.push_back(c);
  }
  // The '?' must be followed by '='. For example "=?x?Q?a?b" is malformed, and so is a value that
  // ends inside the text.
  if (i + 1 >= value.size() || value[i + 1] != '=') return std::nullopt;
  if (i == textStart) return EncodedWord{charset, std::string(), i + 2};
  return EncodedWord{charset, base64 ? DecodeBase64(text) : DecodeQEncoding(text), i + 2};
}

// ASCII-only case-insensitive comparison, so "UTF-8" and "utf-8" join.
bool SameCharset(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsAllBlank(std::string_view text) {
  for (const char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

void AppendWordBytes(std::string_view charset, std::string_view bytes, std::string& out) {
  if (const auto known = FindCharset(charset)) {
    AppendDecoded(*known, bytes, out);
  } else {
    AppendUnlabelled(bytes, out);
  }
}

}  // namespace

std::string DecodeEncodedWords(std::string_view value) {
  std::string out;
  out.reserve(value.size() + value.size() / 2);
  // Words of one charset, joined until something else comes.
  bool hasPending = false;
  EncodedWord pending;
  std::size_t plainStart = 0;
  std::size_t search = 0;
  auto flush = [&] {
    if (hasPending) AppendWordBytes(pending.charset, pending.bytes, out);
    hasPending = false;
  };

  for (std::size_t at = value.find("=?", search); at != std::string_view::npos; at = value.find("=?", search)) {
    std::optional<EncodedWord> word = ReadEncodedWord(value, at);
    if (!word) {
      // The malformed "=?" stays in the plain text, since plainStart does not move. Searching
      // again one byte later lets an "=?" inside it be tried.
      search = at + 1;
      continue;
    }
    const std::string_view between = value.substr(plainStart, at - plainStart);
    // Blanks between a pending word and this one are dropped. Anything else first flushes the
    // pending word and is then written as plain text. For example "=?a?Q?x?= =?a?Q?y?=" gives the
    // bytes "xy", while "=?a?Q?x?= and =?a?Q?y?=" keeps " and ".
    if (!(hasPending && IsAllBlank(between))) {
      flush();
      AppendUnlabelled(between, out);
    }
    plainStart = search = word->end;
    // A different charset flushes the pending run before starting a new one. The blanks between
    // such words were already dropped above.
    if (hasPending && SameCharset(pending.charset, word->charset)) {
      pending.bytes += word->bytes;
    } else {
      flush();
      pending = std::move(*word);
      hasPending = true;
    }
  }
  // Writes the last pending run, then the text after the last word, or the whole value when it
  // held no word.
  flush();
  AppendUnlabelled(value.substr(plainStart), out);
  return out;
}
