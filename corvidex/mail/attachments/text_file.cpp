#include "mail/attachments/text_file.h"

#include <optional>

#include "mail/attachments/read_failure.h"
#include "mail/attachments/utf16.h"
#include "mail/charset/charset.h"
#include "mail/charset/utf8.h"
#include "mail/mime/content_field.h"
#include "mail/mime/html_text.h"

namespace {

bool IsUtf8(std::string_view bytes) {
  std::string checked;
  AppendUtf8Checked(bytes, checked);
  return checked == bytes;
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
  std::string text;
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
  const std::string text = Decode(bytes, contentType, html, note);
  sink.Append(html ? HtmlToText(text) : text);
}
