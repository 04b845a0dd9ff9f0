// The text of an XML document in document order, as the rules of one document format say which elements hold text
// and which stand for line ends, tabs and spaces. Elements are named by their local names ("p" for "w:p").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "mail/attachments/read_failure.h"
#include "mail/attachments/text_sink.h"

struct XmlTextRules {
  using Names = std::initializer_list<std::string_view>;
  Names textIn = {};            // character data counts only inside these elements; empty: everywhere
  Names skip = {};              // subtrees that give nothing (properties, deleted text, fallbacks of alternate content)
  Names lineAfter = {};         // a line ends after these (paragraphs, rows)
  Names lineAt = {};            // these stand for a line break
  Names tabAt = {};             // these stand for a tab
  Names spacesAt = {};          // these stand for spaces, as many as their "c" attribute says (1 without one)
  bool collapseBlanks = false;  // runs of blanks in character data read as one space, as in OpenDocument
};

// Appends the text of xml to sink. Fails when the XML is malformed or nested too deep; stops early, without failing,
// once the sink is full.
ReadStatus AppendXmlText(std::string_view xml, const XmlTextRules& rules, CTextSink& sink);

// The text of xml: all its character data in document order, as written. Fails as AppendXmlText does.
ReadResult<std::string> XmlText(std::string_view xml, std::size_t maxBytes);

// Document parts may be stored in UTF-16 (with a byte order mark); the readers take UTF-8. Converts in place.
void XmlPartToUtf8(std::string& part);
