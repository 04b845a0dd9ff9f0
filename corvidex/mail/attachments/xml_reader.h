// A pull reader of XML as Office documents hold it (UTF-8), token by token: the start and end of elements and their
// text. It checks what it needs to read text safely: tags closed, end tags matching, nesting bounded. Entities that a
// document type declares are not expanded (no entity expansion attack has anything to work with); the five
// predefined ones and character references are decoded, other references are kept as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/attachments/read_failure.h"

enum class XmlToken {
  kStart,  // an element begins: Name(), Attribute()
  kEnd,    // an element ends (right after its start for an empty element <x/>): Name()
  kText,   // character data, CDATA sections included: Text()
};

class CXmlReader {
 public:
  static constexpr std::size_t kDefaultMaxDepth = 256;

  explicit CXmlReader(std::string_view xml, std::size_t maxDepth = kDefaultMaxDepth)
      : m_xml(xml), m_maxDepth(maxDepth) {}

  // Reads the next token; false at the end of the document or when it is malformed or nested deeper than maxDepth,
  // which Failure() then tells.
  bool Next();
  const std::optional<ReadFailure>& Failure() const { return m_failure; }

  XmlToken Token() const { return m_token; }
  // The local name of the element (without its namespace prefix: "p" for "w:p").
  std::string_view Name() const { return LocalName(m_name); }
  // The value of the current start tag's attribute of this local name, references decoded; nullopt when it has none.
  // prefixed: only an attribute with a namespace prefix counts ("r:id" where the tag also has an "id").
  std::optional<std::string> Attribute(std::string_view localName, bool prefixed = false) const;
  const std::string& Text() const { return m_text; }
  // Elements open around the current position (the current element counts while it starts).
  std::size_t Depth() const { return m_open.size(); }

  static std::string_view LocalName(std::string_view qualified);

 private:
  bool Fail(ReadFailure failure);
  bool ReadMarkup();
  bool ReadStartTag();
  bool ReadEndTag();
  bool Skip(std::string_view opener, std::string_view closer, const char* what);

  std::string_view m_xml;
  std::size_t m_maxDepth;
  std::size_t m_at = 0;
  std::vector<std::string_view> m_open;  // qualified names of the open elements
  XmlToken m_token = XmlToken::kText;
  std::string_view m_name;
  std::string_view m_attributes;  // the start tag between its name and its end
  std::string m_text;
  bool m_pendingEnd = false;  // an empty element has started and ends next
  std::optional<ReadFailure> m_failure;
};

// Appends text with its entity and character references decoded, line ends normalized to line feeds.
void AppendXmlDecoded(std::string_view text, std::string& out);
