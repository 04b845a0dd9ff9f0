/*
 * Converts HTML that is already UTF-8 to its readable text in one forward scan. HtmlToText sends
 * '&' to ReadReference. A '<' followed by a letter, '/', '!' or '?' starts a comment or a tag,
 * which TagEnd finds the end of; everything else is text. All output goes through CTextBuilder,
 * which folds runs of blanks into one space and repeated breaks into one, so tag handling only
 * asks for a break or a space. FindHtmlCharset is separate: a case-insensitive search for
 * "charset" followed by '=' in the first 4096 bytes.
 */
#include "mail/mime/html_text.h"

#include <array>
#include <cstdint>
#include <utility>

#include "mail/charset/utf8_append.h"

namespace {

// "nbsp" maps to a plain space, which CTextBuilder::Code passes to Char, so it folds like any
// other blank.
constexpr std::array<std::pair<std::string_view, char32_t>, 22> kEntities{{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},     {"nbsp", ' '},
    {"copy", 0xA9},    {"reg", 0xAE},     {"yen", 0xA5},     {"euro", 0x20AC},  {"hellip", 0x2026}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"trade", 0x2122}, {"middot", 0xB7},   {"times", 0xD7},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
}};

// Elements whose start or end is a line break of the text.
constexpr std::array<std::string_view, 20> kBreakingElements{"br",    "p",          "div", "li", "tr", "h1",     "h2",
                                                             "h3",    "h4",         "h5",  "h6", "hr", "ul",     "ol",
                                                             "table", "blockquote", "pre", "dt", "dd", "address"};

// Elements whose content is not text to read.
constexpr std::array<std::string_view, 3> kHiddenElements{"script", "style", "title"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  for (const std::string_view known : names) {
    if (known == name) return true;
  }
  return false;
}

// Finds needle (lower case) in text at or after from, ignoring the case of text.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  // Only positions holding '<' are tested, so needle must begin with '<', as "</script" does.
  for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    // Fewer bytes than the needle remain, so no later '<' can match either.
    if (text.size() - at < needle.size()) return std::string_view::npos;
    std::size_t k = 0;
    while (k < needle.size() && Lower(text[at + k]) == needle[k]) ++k;
    if (k == needle.size()) return at;
  }
  return std::string_view::npos;
}

// The end of the tag that starts at html[at] ('<'): just after its '>', quoted attribute values skipped; npos when
// it never closes.
std::size_t TagEnd(std::string_view html, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      // Only a quote that opens an attribute value ("=" before it) is one; stray apostrophes are text.
      std::size_t before = i;
      while (before > at && IsBlank(html[before - 1])) --before;
      // For example, in <a title="it's"> the '"' after '=' opens a value and hides the apostrophe,
      // while in <p don't> the apostrophe is not a quote and the '>' ends the tag.
      if (before > at && html[before - 1] == '=') quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Accumulates the text. A blank only marks a pending space, and only when text exists and does not
// end in '\n'; the space is written just before the next non-blank character. So leading blanks,
// blanks after a break and trailing blanks vanish: "a  \n b" becomes "a b".
class CTextBuilder {
 public:
  void Text(std::string_view text) {
    for (const char c : text) Char(c);
  }
  void Char(char c) {
    if (IsBlank(c)) {
      m_pendingSpace = !m_text.empty() && m_text.back() != '\n';
      return;
    }
    if (m_pendingSpace) m_text.push_back(' ');
    m_pendingSpace = false;
    m_text.push_back(c);
  }
  void Code(char32_t code) {
    if (code == ' ') return Char(' ');
    std::string utf8;
    // A reference to code 0 becomes the replacement character.
    AppendUtf8(utf8, code == 0 ? kReplacementCharacter : code);
    Text(utf8);
  }
  // Drops a pending space and never doubles a break, so "<p></p><p>" gives a single '\n'.
  void LineBreak() {
    m_pendingSpace = false;
    if (!m_text.empty() && m_text.back() != '\n') m_text.push_back('\n');
  }
  // True once the text passes maxBytes with a character of its own: what stands before can no longer change (only
  // line breaks at the very end are dropped).
  bool Passed(std::size_t maxBytes) const { return m_text.size() > maxBytes && m_text.back() != '\n'; }
  // Trailing breaks are dropped here, which is why Passed ignores a text that ends in '\n'.
  std::string Take() {
    while (!m_text.empty() && m_text.back() == '\n') m_text.pop_back();
    return std::move(m_text);
  }

 private:
  std::string m_text;
  bool m_pendingSpace = false;
};

// Reads the character reference at html[at] ('&'); its length, or 0 when it is none.
std::size_t ReadReference(std::string_view html, std::size_t at, CTextBuilder& text) {
  std::size_t i = at + 1;
  if (i < html.size() && html[i] == '#') {
    ++i;
    const bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
    if (hex) ++i;
    const std::size_t digitsStart = i;
    std::uint32_t code = 0;
    // At most 8 digits are read, so the value fits in 32 bits (99999999 or 0xFFFFFFFF at most).
    // The ';' is optional: "&#x41;" gives 'A' with length 6, and "&#65 " gives 'A' with length 4.
    while (i < html.size() && i - digitsStart < 8) {
      const char c = html[i];
      int digit;
      if (IsDigit(c)) {
        digit = c - '0';
      } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
        digit = Lower(c) - 'a' + 10;
      } else {
        break;
      }
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      ++i;
    }
    // "&#;" or "&#x" with no digits is no reference. Returning 0 makes the caller write the '&' as
    // text.
    if (i == digitsStart) return 0;
    if (i < html.size() && html[i] == ';') ++i;
    text.Code(code);
    return i - at;
  }
  const std::size_t nameStart = i;
  while (i < html.size() && i - nameStart < 10 && (IsAlpha(html[i]) || IsDigit(html[i]))) ++i;
  const std::string_view name = html.substr(nameStart, i - nameStart);
  for (const auto& [known, code] : kEntities) {
    if (known == name) {
      if (i < html.size() && html[i] == ';') ++i;
      text.Code(code);
      return i - at;
    }
  }
  return 0;
}

}  // namespace

std::string HtmlToText(std::string_view html) { return HtmlToText(html, std::string::npos); }

std::string HtmlToText(std::string_view html, std::size_t maxBytes) {
  CTextBuilder text;
  std::size_t i = 0;
  while (i < html.size() && !text.Passed(maxBytes)) {
    const char c = html[i];
    if (c == '&') {
      const std::size_t length = ReadReference(html, i, text);
      // The '&' of an unknown reference is written, and the bytes after it are then read as
      // ordinary text.
      if (length == 0) text.Char(c);
      i += length ? length : 1;
      continue;
    }
    const char next = i + 1 < html.size() ? html[i + 1] : '\0';
    // A '<' that cannot start a tag is text, as in "a < b" or "<3".
    if (c != '<' || !(IsAlpha(next) || next == '/' || next == '!' || next == '?')) {
      text.Char(c);
      ++i;
      continue;
    }
    if (html.substr(i, 4) == "<!--") {
      const std::size_t end = html.find("-->", i + 4);
      // An unterminated comment ends the conversion, so everything after it is dropped.
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    const std::size_t end = TagEnd(html, i);
    // A tag that never closes likewise ends the text.
    if (end == std::string_view::npos) break;
    const bool endTag = html[i + 1] == '/';
    const std::size_t nameStart = endTag ? i + 2 : i + 1;
    std::string name;
    // The name is up to 16 letters or digits, in lower case. "<br/>" gives "br"; "<!DOCTYPE" and
    // "<?xml" give an empty name and are simply skipped.
    for (std::size_t k = nameStart; k < end && (IsAlpha(html[k]) || IsDigit(html[k])) && name.size() < 16; ++k) {
      name.push_back(Lower(html[k]));
    }
    i = end;
    // Start and end tags both break, so "a<div>b</div>c" gives three lines.
    if (Contains(kBreakingElements, name)) text.LineBreak();
    if (name == "td" || name == "th") text.Char(' ');  // cells stand apart, their words must not run together
    if (endTag) continue;
    if (Contains(kHiddenElements, name)) {
      // For script, style and title, scanning resumes after the matching end tag. If there is
      // none, the rest of the document is dropped.
      const std::size_t close = FindNoCase(html, "</" + name, i);
      if (close == std::string_view::npos) break;
      const std::size_t closeEnd = TagEnd(html, close);
      if (closeEnd == std::string_view::npos) break;
      i = closeEnd;
    }
  }
  return text.Take();
}

// Covers both <meta charset="utf-8"> and content="text/html; charset=iso-8859-1". The result is a
// view into html, made of letters, digits, '-' and '_'; an empty value after '=' moves on to the
// next "charset".
std::string_view FindHtmlCharset(std::string_view html) {
  constexpr std::size_t kHeadBytes = 4096;
  constexpr std::string_view kName = "charset";
  html = html.substr(0, kHeadBytes);
  for (std::size_t at = 0; at + kName.size() < html.size(); ++at) {
    std::size_t k = 0;
    while (k < kName.size() && Lower(html[at + k]) == kName[k]) ++k;
    if (k < kName.size()) continue;
    std::size_t i = at + kName.size();
    while (i < html.size() && IsBlank(html[i])) ++i;
    if (i == html.size() || html[i] != '=') continue;
    ++i;
    while (i < html.size() && (IsBlank(html[i]) || html[i] == '"' || html[i] == '\'')) ++i;
    const std::size_t start = i;
    while (i < html.size() && (IsAlpha(html[i]) || IsDigit(html[i]) || html[i] == '-' || html[i] == '_')) ++i;
    if (i > start) return html.substr(start, i - start);
  }
  return {};
}
