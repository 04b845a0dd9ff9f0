// The XML reader and the text it gives: references, CDATA, line ends, and how it refuses malformed or too deeply
// nested XML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/attachments/xml_reader.h"
#include "mail/attachments/xml_text.h"

namespace {

struct TextCase {
  const char* what;
  std::string xml;
  std::string text;
};

TEST(XmlText, GivesCharacterDataInDocumentOrder) {
  // The document type case shows entity declarations are passed over: &y; stays as written, so
  // nested definitions never multiply the text. Each reference XML forbids, NUL, a surrogate and
  // one past the last code point, gives one replacement character, while unknown names and
  // malformed references are kept as written.
  const std::vector<TextCase> cases = {
      {"elements, declaration, comment, processing instruction",
       "<?xml version=\"1.0\"?><!-- 注 --><a>見積<b>書</b><?pi x?>です</a>", "見積書です"},
      {"predefined entities and character references",
       "<a>A&amp;B &lt;x&gt; &quot;q&quot; &apos;s&apos; &#x5186;&#20870;</a>", "A&B <x> \"q\" 's' 円円"},
      {"references XML forbids read as the replacement character", "<a>&#0;&#xD800;&#x110000;</a>",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"unknown or unterminated references kept as written", "<a>&nbsp; &amp &#xZZ; &</a>", "&nbsp; &amp &#xZZ; &"},
      {"CDATA as written", "<a><![CDATA[<b>&amp;</b>]]>末</a>", "<b>&amp;</b>末"},
      {"line ends of any kind read as line feeds", "<a>1\r\n2\r3\n4</a>", "1\n2\n3\n4"},
      {"entities of a document type not expanded",
       "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>", "&y;"},
      {"empty elements and quoted '>' in attributes", "<a><b k=\"x>y\"/>本文<c/></a>", "本文"},
  };
  for (const TextCase& c : cases) {
    // The second argument is the limit on the text in bytes; 1000 is above every case's text.
    ReadResult<std::string> text = XmlText(c.xml, 1000);
    ASSERT_TRUE(text.ok()) << c.what << ": " << text.failure().message;
    EXPECT_EQ(text.value(), c.text) << c.what;
  }
}

TEST(XmlReader, TellsElementsAndTheirAttributes) {
  // The attribute values use both quote kinds and an entity reference, and w:id, r:id and id share
  // the local name id.
  CXmlReader reader("<w:p w:id='1' r:id=\"rId&amp;2\" id=\"9\"><w:t xml:space=\"preserve\"> x </w:t><w:br/></w:p>");
  std::vector<std::string> tokens;
  while (reader.Next()) {
    switch (reader.Token()) {
      case XmlToken::kStart:
        tokens.push_back("<" + std::string(reader.Name()) + ">");
        // Name() is the local name, so w:p is seen as "p".
        if (reader.Name() == "p") {
          // Without the flag the first attribute of local name id answers whatever its prefix,
          // here w:id before the bare id="9".
          EXPECT_EQ(reader.Attribute("id"), "1");
          // With the flag the bare id is passed over, as the sldId element below shows, where r:id
          // answers instead of id="256".
          EXPECT_EQ(reader.Attribute("id", true), "1");
          // xml:space sits on w:t, not on w:p, so p has none.
          EXPECT_EQ(reader.Attribute("space"), std::nullopt);
        }
        break;
      case XmlToken::kEnd:
        tokens.push_back("</" + std::string(reader.Name()) + ">");
        break;
      case XmlToken::kText:
        // Text is given with its blanks, " x " unchanged.
        tokens.push_back(reader.Text());
        break;
    }
  }
  EXPECT_FALSE(reader.Failure());
  // The empty element <w:br/> yields both a start and an end token.
  EXPECT_EQ(tokens, (std::vector<std::string>{"<p>", "<t>", " x ", "</t>", "<br>", "</br>", "</p>"}));

  CXmlReader relationship("<sldId id=\"256\" r:id=\"rId&amp;2\"/>");
  ASSERT_TRUE(relationship.Next());
  EXPECT_EQ(relationship.Attribute("id"), "256");
  // An entity reference in an attribute value is replaced, giving rId&2.
  EXPECT_EQ(relationship.Attribute("id", true), "rId&2");
}

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct MalformedCase {
  const char* what;
  std::string xml;
  ReadFailureKind kind;
  std::string message;
};

// Messages are matched by containment, since the reader adds the element names and context around
// them.
TEST(XmlText, RefusesMalformedXmlWithAReason) {
  const std::vector<MalformedCase> cases = {
      {"element not closed", "<a><b>text</b>", ReadFailureKind::kMalformed, "<a> not closed"},
      {"end tag of another element", "<a><b></a></b>", ReadFailureKind::kMalformed, "</a> where <b> is open"},
      {"end tag of no element", "text</a>", ReadFailureKind::kMalformed, "</a> where no element is open"},
      {"tag not closed", "<a><b k=\"v\"", ReadFailureKind::kMalformed, "tag <b> not closed"},
      {"'<' without a name", "<a>< b</a>", ReadFailureKind::kMalformed, "without a name"},
      {"comment not closed", "<a><!-- text</a>", ReadFailureKind::kMalformed, "comment not closed"},
      {"CDATA not closed", "<a><![CDATA[text</a>", ReadFailureKind::kMalformed, "CDATA section not closed"},
      {"declaration not closed", "<!DOCTYPE a [<!ENTITY x \"y\">", ReadFailureKind::kMalformed,
       "declaration not closed"},
      {"nested too deep", Repeated("<a>", 300), ReadFailureKind::kLimit, "nested deeper than 256"},
  };
  // 300 unclosed <a> tags are refused as kLimit at depth 256, before the end of input could report
  // them as not closed.
  for (const MalformedCase& c : cases) {
    ReadResult<std::string> text = XmlText(c.xml, 1000);
    ASSERT_FALSE(text.ok()) << c.what;
    EXPECT_EQ(text.failure().kind, c.kind) << c.what;
    EXPECT_NE(text.failure().message.find(c.message), std::string::npos) << c.what << ": " << text.failure().message;
  }
}

TEST(XmlText, StopsAtItsTextLimitOnACharacterBoundary) {
  // Each of these characters takes three bytes in UTF-8, so a limit of 10 holds three (nine bytes)
  // and the fourth would make twelve; the text stops at 見積書 rather than splitting a character.
  ReadResult<std::string> text = XmlText("<a>見積書見積書</a>", 10);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "見積書");
}

TEST(XmlText, ReadsPartsStoredInUtf16) {
  std::string part("\xFF\xFE<\0a\0>\0\x8B\x89Mz<\0/\0a\0>\0", 20);  // <a>見積</a>, little-endian
  // The part is converted to UTF-8 in place before XmlText reads it.
  XmlPartToUtf8(part);
  ReadResult<std::string> text = XmlText(part, 100);
  ASSERT_TRUE(text.ok()) << text.failure().message;
  EXPECT_EQ(text.value(), "見積");
}

}  // namespace
