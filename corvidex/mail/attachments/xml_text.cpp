/*
 * Turns an XML document into plain text in a CTextSink by applying XmlTextRules to CXmlReader's
 * tokens. Two depths carry the state: skipDepth silences a skipped subtree, and textDepth marks
 * the outermost element whose character data counts. Reading stops when the sink is full or the
 * reader fails. XmlPartToUtf8 separately converts a UTF-16 part marked with a byte order mark, or
 * strips a UTF-8 mark.
 */
#include "mail/attachments/xml_text.h"

#include <algorithm>
#include <cstddef>

#include "mail/attachments/utf16.h"
#include "mail/attachments/xml_reader.h"

namespace {

constexpr std::size_t kMaxSpaces = 64;

bool Among(std::string_view name, XmlTextRules::Names names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Reads "c" as one to three decimal digits, capped at kMaxSpaces: "5" gives 5, "200" gives 64,
// "1000" or "x" gives 1, and "0" gives none.
std::size_t SpaceCount(const CXmlReader& reader) {
  const std::optional<std::string> count = reader.Attribute("c");
  if (!count || count->empty() || count->size() > 3) return 1;
  std::size_t value = 0;
  for (const char c : *count) {
    if (c < '0' || c > '9') return 1;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return std::min(value, kMaxSpaces);
}

}  // namespace

ReadStatus AppendXmlText(std::string_view xml, const XmlTextRules& rules, CTextSink& sink) {
  CXmlReader reader(xml);
  std::size_t skipDepth = 0;  // the depth at which a skipped subtree began; 0: none
  std::size_t textDepth = 0;  // the depth of the outermost open element whose text counts; 0: none
  const bool everywhere = rules.textIn.size() == 0;
  while (!sink.Full() && reader.Next()) {
    const std::size_t depth = reader.Depth();
    const std::string_view name = reader.Name();
    switch (reader.Token()) {
      case XmlToken::kStart:
        if (skipDepth) break;
        if (Among(name, rules.skip)) {
          // Depth counts the starting element, so skipDepth is at least 1 and 0 stays free to mean
          // none.
          skipDepth = depth;
        } else if (Among(name, rules.lineAt)) {
          sink.EndLine();
        } else if (Among(name, rules.tabAt)) {
          sink.Append("\t");
        } else if (Among(name, rules.spacesAt)) {
          sink.Append(std::string(SpaceCount(reader), ' '));
        } else if (!textDepth && Among(name, rules.textIn)) {
          textDepth = depth;
        }
        break;
      case XmlToken::kEnd:
        // The ending element no longer counts in the depth: it began one deeper.
        if (skipDepth) {
          // For a skipped element begun at depth 3, its end reports depth 2, which clears
          // skipDepth; the ends of elements nested inside it report more.
          if (depth + 1 == skipDepth) skipDepth = 0;
          break;
        }
        if (textDepth && depth < textDepth) textDepth = 0;
        if (Among(name, rules.lineAfter)) sink.EndLine();
        break;
      case XmlToken::kText:
        if (skipDepth || !(everywhere || textDepth)) break;
        if (rules.collapseBlanks) {
          sink.AppendCollapsed(reader.Text());
        } else {
          sink.Append(reader.Text());
        }
        break;
    }
  }
  if (reader.Failure()) return *reader.Failure();
  return std::nullopt;
}

ReadResult<std::string> XmlText(std::string_view xml, std::size_t maxBytes) {
  CTextSink sink(maxBytes);
  // Default rules: text everywhere, nothing skipped, blanks as written.
  if (ReadStatus failure = AppendXmlText(xml, XmlTextRules{}, sink)) return std::move(*failure);
  return sink.Take();
}

void XmlPartToUtf8(std::string& part) {
  if (part.size() < 2) return;
  const auto first = static_cast<unsigned char>(part[0]);
  const auto second = static_cast<unsigned char>(part[1]);
  // FF FE marks little-endian UTF-16 and FE FF marks big-endian UTF-16; the mark itself is
  // dropped.
  if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
    std::string utf8;
    AppendUtf16(std::string_view(part).substr(2), first == 0xFE, utf8);
    part = std::move(utf8);
  } else if (part.starts_with("\xEF\xBB\xBF")) {
    part.erase(0, 3);
  }
}
