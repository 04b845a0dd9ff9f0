#include "mail/attachments/text_file.h"

#include <optional>

#include "mail/attachments/read_failure.h"
#include "mail/attachments/utf16.h"
#include "mail/charset/charset.h"
#include "mail/charset/utf8.h"
#include "mail/mime/content_field.h"
#include "mail/mime/html_text.h"

namespace {

// How much of a file is decoded for maxTextBytes of text. Every charset read here gives at least one byte of UTF-8
// for two bytes of a file (UTF-16's ASCII; code page 932's and ISO-2022-JP's kanji give three for two), so a text
// file's first 4 x maxTextBytes bytes give all the text that is kept, with room to spare for escape sequences and
// line ends. Markup gives no text: an HTML file is read twice as far, far enough for the styles and scripts
// of the pages and mail that office programs write before their text.
constexpr std::size_t kTextInputPerTextByte = 4;
constexpr std::size_t kHtmlInputPerTextByte = 8;
// And a few bytes more, for a byte order mark and an escape sequence, which give no text.
constexpr std::size_t kInputSlack = 16;
// The most bytes of UTF-8 any decoder here writes for one byte of input (a half-width katakana of code page 932, a
// U+FFFD for a stray byte), and for the end of the input (a U+FFFD for a character cut short).
constexpr std::size_t kMaxUtf8PerByte = 3;
constexpr std::size_t kMaxUtf8AtEnd = 4;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first bytes of a file that are decoded for maxTextBytes of text: all of it, or a cut that keeps a character of
// UTF-8 whole (a UTF-8 file cut inside one would read as another charset).
std::string_view InputFor(std::string_view bytes, std::size_t maxTextBytes, bool html) {
  const std::size_t perTextByte = html ? kHtmlInputPerTextByte : kTextInputPerTextByte;
  if (maxTextBytes >= bytes.size() / perTextByte) return bytes;
  std::size_t cut = maxTextBytes * perTextByte + kInputSlack;
  if (cut >= bytes.size()) return bytes;
  for (int back = 0; back < 3 && cut > 0 && IsContinuation(bytes[cut]); ++back) --cut;
  return bytes.substr(0, cut);
}

// UTF-16 without a byte order mark, as the charset label says; plain "UTF-16" from Windows is little-endian.
std::optional<bool> Utf16BigEndian(std::string_view label) {
  std::string lower(label);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "utf-16be") return true;
  if (lower == "utf-16le" || lower == "utf-16") return false;
  return std::nullopt;
}

std::string Decode(std::string_view bytes, std::string_view contentType, bool html, std::string& note) {
  // Room for the longest text the bytes can give, so that the text never grows by copying: a large file's copies
  // would cost more than the text itself.
  std::string text;
  text.reserve(bytes.size() * kMaxUtf8PerByte + kMaxUtf8AtEnd);
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    AppendUtf8Checked(bytes.substr(3), text);
    return text;
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    AppendUtf16(bytes.substr(2), bytes[0] == '\xFE', text);
    return text;
  }
  std::optional<std::string> label = FindParameter(ParseContentField(contentType), "charset");
  if (!label && html) {
    const std::string_view declared = FindHtmlCharset(bytes);
    if (!declared.empty()) label = std::string(declared);
  }
  if (label && !label->empty()) {
    if (const std::optional<bool> bigEndian = Utf16BigEndian(*label)) {
      AppendUtf16(bytes, *bigEndian, text);
      return text;
    }
    if (const std::optional<Charset> charset = FindCharset(*label)) {
      AppendDecoded(*charset, bytes, text);
      return text;
    }
    note = "unknown charset \"" + PrintableName(*label) + "\"";
  }
  // ISO-2022-JP is 7-bit and so valid UTF-8 too: its escape sequences tell it.
  if (bytes.find('\x1B') == std::string_view::npos && IsUtf8(bytes)) {
    text.assign(bytes);
  } else {
    AppendUnlabelled(bytes, text);
  }
  return text;
}

}  // namespace

void AppendTextFile(std::string_view bytes, std::string_view contentType, bool html, CTextSink& sink,
                    std::string& note) {
  const std::size_t maxTextBytes = sink.Room();
  const std::string_view input = InputFor(bytes, maxTextBytes, html);
  const std::string text = Decode(input, contentType, html, note);
  if (html) {
    sink.Append(HtmlToText(text, maxTextBytes));
  } else {
    sink.Append(text);
  }
  // Past the cut, the file had text that was never looked at; when the sink is full, its own note tells the cut.
  if (input.size() < bytes.size() && !sink.Truncated()) {
    if (!note.empty()) note += "; ";
    note += "text cut at " + std::to_string(input.size()) + " bytes of the file";
  }
}
