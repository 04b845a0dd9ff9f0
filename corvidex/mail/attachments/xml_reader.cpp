/*
 * Decodes XML character data and walks a UTF-8 XML buffer one token at a time. Next either reads a
 * text run up to the next '<' and decodes it through AppendXmlDecoded, or hands markup to
 * ReadMarkup. ReadMarkup skips comments, processing instructions and declarations, and sends tags
 * to ReadStartTag or ReadEndTag. m_open holds the qualified names of the open elements, and
 * m_pendingEnd makes an empty element <x/> yield its end on the following call. Names, attributes
 * and open names are views into the buffer, so the buffer must outlive the reader.
 */
#include "mail/attachments/xml_reader.h"

#include <cstdint>

#include "mail/charset/utf8_append.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsBlank(c) || c == '/' || c == '>'; }

// The code point of a character reference's digits ("#38", "#x26"); nullopt when they are not one.
std::optional<char32_t> CharacterReference(std::string_view digits) {
  // digits still begins with '#', so index 1 shows whether it is hex: "#x26" drops two bytes and
  // reads 0x26 = 38, while "#38" drops one byte and reads 38.
  const bool hex = digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X');
  digits.remove_prefix(hex ? 2 : 1);
  // Eight digits at most keep code within 32 bits (0xFFFFFFFF or 99999999); a bare "#" or "#x" has
  // no digits and fails.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t code = 0;
  for (const char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  // XML allows no NUL, surrogate or value beyond Unicode; such a reference reads as the replacement character.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return kReplacementCharacter;
  return static_cast<char32_t>(code);
}

std::optional<char32_t> PredefinedEntity(std::string_view name) {
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  return std::nullopt;
}

}  // namespace

void AppendXmlDecoded(std::string_view text, std::string& out) {
  // The ';' must fall within 12 bytes after '&', so a name has at most 11 bytes, which is enough
  // for "#x" with eight digits.
  constexpr std::size_t kLongestReference = 12;
  std::size_t at = 0;
  while (at < text.size()) {
    // A plain loop: find_first_of looks each byte up in the set through memchr.
    std::size_t special = at;
    while (special < text.size() && text[special] != '&' && text[special] != '\r') ++special;
    out.append(text.substr(at, special - at));
    if (special == text.size()) return;
    at = special + 1;
    if (text[special] == '\r') {
      // "\r\n" and a lone "\r" both end a line as "\n" does.
      out.push_back('\n');
      if (at < text.size() && text[at] == '\n') ++at;
      continue;
    }
    const std::size_t semicolon = text.substr(at, kLongestReference).find(';');
    std::optional<char32_t> code;
    if (semicolon != std::string_view::npos && semicolon > 0) {
      const std::string_view name = text.substr(at, semicolon);
      code = name[0] == '#' ? CharacterReference(name) : PredefinedEntity(name);
    }
    // Only the '&' is written, and scanning resumes after it, so "&foo;" is copied unchanged on
    // the next pass.
    if (!code) {
      out.push_back('&');
      continue;
    }
    AppendUtf8(out, *code);
    // Skips the name and its ';': for "&amp;x", at is 1 and semicolon is 3, so at becomes 5, on
    // the 'x'.
    at += semicolon + 1;
  }
}

std::string_view CXmlReader::LocalName(std::string_view qualified) {
  const std::size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Moving m_at to the end and clearing m_open keeps a later Next from reading on or reporting an
// unclosed element; returning false lets callers write return Fail(...).
bool CXmlReader::Fail(ReadFailure failure) {
  m_failure = std::move(failure);
  m_at = m_xml.size();
  m_open.clear();
  return false;
}

bool CXmlReader::Next() {
  if (m_failure) return false;
  if (m_pendingEnd) {
    m_pendingEnd = false;
    m_open.pop_back();
    m_token = XmlToken::kEnd;
    return true;
  }
  while (m_at < m_xml.size()) {
    if (m_xml[m_at] == '<') {
      if (ReadMarkup()) return true;
      if (m_failure) return false;
      continue;  // a comment, processing instruction or declaration: nothing to tell
    }
    const std::size_t end = std::min(m_xml.find('<', m_at), m_xml.size());
    m_text.clear();
    AppendXmlDecoded(m_xml.substr(m_at, end - m_at), m_text);
    m_at = end;
    m_token = XmlToken::kText;
    return true;
  }
  if (!m_open.empty()) return Fail(Malformed("XML element <" + PrintableName(m_open.back()) + "> not closed"));
  return false;
}

// Reads the markup at m_at: true when it is a token, false when it was skipped or is malformed.
bool CXmlReader::ReadMarkup() {
  const std::string_view rest = m_xml.substr(m_at);
  if (rest.starts_with("<?")) return Skip("<?", "?>", "processing instruction");
  if (rest.starts_with("<!--")) return Skip("<!--", "-->", "comment");
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t end = rest.find("]]>");
    if (end == std::string_view::npos) return Fail(Malformed("XML CDATA section not closed"));
    // 9 and 3 are the lengths of "<![CDATA[" and "]]>". The content is taken verbatim, with no
    // reference decoding and no line end change. This test must come before the "<!" one.
    m_text.assign(rest.substr(9, end - 9));
    m_at += end + 3;
    m_token = XmlToken::kText;
    return true;
  }
  if (rest.starts_with("<!")) {
    // A declaration; a document type's internal subset in brackets may hold '>' of its own.
    int brackets = 0;
    for (std::size_t i = 2; i < rest.size(); ++i) {
      if (rest[i] == '[') ++brackets;
      if (rest[i] == ']') --brackets;
      if (rest[i] == '>' && brackets <= 0) {
        m_at += i + 1;
        return false;
      }
    }
    return Fail(Malformed("XML declaration not closed"));
  }
  return rest.starts_with("</") ? ReadEndTag() : ReadStartTag();
}

bool CXmlReader::Skip(std::string_view opener, std::string_view closer, const char* what) {
  // Searching from past the opener keeps the closer from overlapping it, so "<!-->" does not end
  // at its own "-->".
  const std::size_t end = m_xml.find(closer, m_at + opener.size());
  if (end == std::string_view::npos) return Fail(Malformed(std::string("XML ") + what + " not closed"));
  m_at = end + closer.size();
  return false;
}

bool CXmlReader::ReadStartTag() {
  std::size_t at = m_at + 1;
  const std::size_t nameStart = at;
  while (at < m_xml.size() && !EndsName(m_xml[at])) ++at;
  if (at == nameStart) return Fail(Malformed("XML '<' without a name at byte " + std::to_string(m_at)));
  m_name = m_xml.substr(nameStart, at - nameStart);
  // The tag ends at the first '>' outside a quoted attribute value.
  char quote = 0;
  const std::size_t attributesStart = at;
  for (; at < m_xml.size(); ++at) {
    const char c = m_xml[at];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (at == m_xml.size()) return Fail(Malformed("XML tag <" + PrintableName(m_name) + "> not closed"));
  // A '/' just before '>' marks an empty element and is left out of m_attributes.
  const bool empty = m_xml[at - 1] == '/';
  m_attributes = m_xml.substr(attributesStart, at - attributesStart - (empty ? 1 : 0));
  m_at = at + 1;
  // Checked before the push: with maxDepth 2, a third nested start fails.
  if (m_open.size() >= m_maxDepth) {
    return Fail(LimitReached("XML nested deeper than " + std::to_string(m_maxDepth) + " elements"));
  }
  m_open.push_back(m_name);
  m_pendingEnd = empty;
  m_token = XmlToken::kStart;
  return true;
}

bool CXmlReader::ReadEndTag() {
  const std::size_t close = m_xml.find('>', m_at);
  if (close == std::string_view::npos) return Fail(Malformed("XML end tag not closed"));
  // Trailing blanks are trimmed ("</a >" gives "a"). The name is then compared with the innermost
  // open element's qualified name, so "</w:p>" does not close "<p>".
  std::string_view name = m_xml.substr(m_at + 2, close - m_at - 2);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  if (m_open.empty() || m_open.back() != name) {
    return Fail(Malformed("XML end tag </" + PrintableName(name) + "> where " +
                          (m_open.empty() ? std::string("no element") : "<" + PrintableName(m_open.back()) + ">") +
                          " is open"));
  }
  m_name = name;
  m_open.pop_back();
  m_at = close + 1;
  m_token = XmlToken::kEnd;
  return true;
}

std::optional<std::string> CXmlReader::Attribute(std::string_view localName, bool prefixed) const {
  // m_attributes keeps the last start tag's text, and only a current kStart token reads it, so
  // after an empty element's end this gives nullopt.
  if (m_token != XmlToken::kStart) return std::nullopt;
  const std::string_view attributes = m_attributes;
  std::size_t at = 0;
  for (;;) {
    while (at < attributes.size() && IsBlank(attributes[at])) ++at;
    // Pairs are parsed one at a time; the first one that does not parse (no '=', no opening quote
    // or no closing quote) ends the search with nullopt.
    const std::size_t equals = attributes.find('=', at);
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view name = attributes.substr(at, equals - at);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    std::size_t open = equals + 1;
    while (open < attributes.size() && IsBlank(attributes[open])) ++open;
    if (open >= attributes.size() || (attributes[open] != '"' && attributes[open] != '\'')) return std::nullopt;
    // The value closes at the same quote it opened with, so it may hold the other kind.
    const std::size_t close = attributes.find(attributes[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // The first match wins: with id="1" r:id="rId5", Attribute("id") gives "1" and Attribute("id",
    // true) skips to "rId5".
    if (LocalName(name) == localName && (!prefixed || name.find(':') != std::string_view::npos)) {
      std::string value;
      AppendXmlDecoded(attributes.substr(open + 1, close - open - 1), value);
      return value;
    }
    at = close + 1;
  }
}
