// What the document readers take from the XML of Office Open XML and OpenDocument files and what they leave out,
// shown on small packages of the XML that producers write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/attachments/attachment_text.h"
#include "zip_builder.h"

namespace {

// The opening of a relationships part; Rels closes it around the relationships it is given.
const char* const kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// The Type is the officeDocument relationships namespace with type appended, so type "slide" gives
// a Type ending in "relationships/slide".
std::string Relationship(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         type + "\" Target=\"" + target + "\"/>";
}
std::string Rels(const std::string& relationships) { return kRels + relationships + "</Relationships>"; }

// The package .rels points rId1 at word/document.xml, whose root declares the w and mc prefixes
// and wraps body in w:body.
std::string Docx(const std::string& body) {
  return MakeZip(
      {{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "word/document.xml"))},
       {"word/document.xml", "<w:document xmlns:w=\"w\" xmlns:mc=\"mc\"><w:body>" + body + "</w:body></w:document>"}});
}

// The worksheet target is relative to xl/ while the shared strings target is the absolute
// "/xl/sharedStrings.xml", so both ways of resolving a target are taken. The sheet name 明細 is read
// too: the expected text begins with it on a line of its own.
std::string Xlsx(const std::string& sharedStrings, const std::string& sheetData) {
  return MakeZip(
      {{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "xl/workbook.xml"))},
       {"xl/_rels/workbook.xml.rels", Rels(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                           Relationship("rId2", "sharedStrings", "/xl/sharedStrings.xml"))},
       {"xl/workbook.xml", "<workbook><sheets><sheet name=\"明細\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>"},
       {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}});
}

// One run of text in a slide's shape tree; the notes part is built with it too.
std::string Slide(const std::string& text) {
  return "<p:sld><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>" + text +
         "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

// Two slides whose list in the presentation puts the second part first; the first slide has notes.
std::string Pptx() {
  // slide1.xml holds 二枚目 and slide2.xml 一枚目, but sldIdLst lists rId3 (slide2) before rId2
  // (slide1), so reading in list order gives 一枚目 first. Only slide1 has a notesSlide relationship,
  // so its notes come right after 二枚目.
  return MakeZip(
      {{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "ppt/presentation.xml"))},
       {"ppt/_rels/presentation.xml.rels",
        Rels(Relationship("rId2", "slide", "slides/slide1.xml") + Relationship("rId3", "slide", "slides/slide2.xml"))},
       {"ppt/presentation.xml",
        "<p:presentation><p:sldIdLst><p:sldId id=\"257\" r:id=\"rId3\"/><p:sldId id=\"256\" r:id=\"rId2\"/>"
        "</p:sldIdLst></p:presentation>"},
       {"ppt/slides/slide1.xml", Slide("二枚目")},
       {"ppt/slides/slide2.xml", Slide("一枚目")},
       {"ppt/slides/_rels/slide1.xml.rels", Rels(Relationship("rId1", "notesSlide", "../notesSlides/n1.xml"))},
       {"ppt/notesSlides/n1.xml", Slide("二枚目のノート")}});
}

std::string Odt(const std::string& text) {
  // The mimetype entry is written with method 0, stored uncompressed.
  return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text", 0},
                  {"content.xml", "<office:document-content><office:body><office:text>" + text +
                                      "</office:text></office:body></office:document-content>"}});
}

// A document and the whole text its reader must give.
struct OfficeCase {
  const char* what;
  std::string bytes;
  const char* name;
  std::string text;
};

// Each case compares the whole text, so one extra or missing tab or line feed fails it. In the
// first case, the w:tab inside w:tabs gives nothing, the runs 見積 and 書 join with no separator, the
// run's w:tab gives a tab and w:br a line feed, and the end of the paragraph gives the last line
// feed.
TEST(OfficeText, TakesWhatAPersonReadsAndLeavesTheRest) {
  // In the Excel case, cells of a row are joined by tabs and each row ends with a line feed: index
  // 7 and "x" name no shared string and give nothing, the t="str" cell gives its cached value and
  // not its formula, and the inline string's two runs join into 内訳.
  const std::vector<OfficeCase> cases = {
      {"Word: tab stops of a paragraph's properties are no tabs, runs join, tabs and breaks",
       Docx("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>見積</w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t>書</w:t><w:tab/><w:t>No.</w:t><w:br/><w:t>12</w:t></w:r></w:p>"),
       "a.docx", "見積書\tNo.\n12\n"},
      {"Word: the fallback of alternate content is not read twice, field codes and deleted text are left out",
       Docx("<w:p><w:r><mc:AlternateContent><mc:Choice><w:t>枠内</w:t></mc:Choice><mc:Fallback><w:t>枠内</w:t>"
            "</mc:Fallback></mc:AlternateContent></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
            "<w:del><w:r><w:delText>削除</w:delText></w:r></w:del><w:r><w:t>本文</w:t></w:r></w:p>"),
       "a.docx", "枠内本文\n"},
      {"Excel: phonetic readings left out, booleans and errors give nothing, an unknown shared string nothing",
       Xlsx("<si><r><t>山田</t></r><rPh sb=\"0\" eb=\"2\"><t>ヤマダ</t></rPh></si><si><t>様</t></si>",
            "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>7</v></c><c t=\"s\"><v>x</v></c></row>"
            "<row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#DIV/0!</v></c><c t=\"str\"><f>A1&amp;B1</f><v>山田様</v></c>"
            "<c t=\"inlineStr\"><is><r><t>内</t></r><r><t>訳</t></r></is></c><c><v>12800</v></c></row>"),
       "a.xlsx", "明細\n山田\t様\n山田様\t内訳\t12800\n"},
      {"PowerPoint: slides in the presentation's order, each followed by its notes", Pptx(), "a.pptx",
       "一枚目\n二枚目\n二枚目のノート\n"},
      {"OpenDocument: blanks collapse, spaces, tabs and line breaks as elements, tracked changes left out",
       Odt("<text:tracked-changes><text:changed-region><text:deletion><text:p>削除</text:p></text:deletion>"
           "</text:changed-region></text:tracked-changes><text:h>  見出し\n  一 </text:h><text:p>a<text:s "
           "text:c=\"3\"/>b<text:tab/>c<text:line-break/><text:span>d</text:span> e</text:p>"),
       "a.odt", "見出し 一\na   b\tc\nd e\n"},
  };
  // Every case is read by file name alone, with an empty third argument.
  for (const OfficeCase& c : cases) {
    const AttachmentText read = ReadAttachmentText(c.bytes, c.name, "");
    // The reason is streamed so that a document read as something else shows why.
    EXPECT_EQ(read.outcome, AttachmentOutcome::kText) << c.what << ": " << read.reason;
    EXPECT_EQ(read.text, c.text) << c.what;
  }
}

// A document that must be refused, with the reason its refusal's message has to begin with.
struct RefusedCase {
  const char* what;
  std::string bytes;
  const char* name;
  AttachmentOutcome outcome;
  std::string reason;
};

TEST(OfficeText, RefusesBrokenDocumentsWithAReason) {
  // The target of 1025 bytes is one past the 1024-byte limit. The encrypted entry is expected as
  // kNoReader, not kFailed, and the bytes that only begin with a local header signature fail for
  // want of an end record.
  const std::vector<RefusedCase> cases = {
      {"no main part", MakeZip({{"_rels/.rels", Rels("")}}), "a.docx", AttachmentOutcome::kFailed,
       "no part word/document.xml"},
      {"main part not XML", Docx("<w:p><w:r><w:t>text</w:r></w:p>"), "a.docx", AttachmentOutcome::kFailed,
       "word/document.xml: XML end tag </w:r> where <w:t> is open"},
      {"relationships not XML", MakeZip({{"_rels/.rels", "<Relationships><Relationship"}}), "a.pptx",
       AttachmentOutcome::kFailed, "_rels/.rels: XML tag <Relationship> not closed"},
      {"a target longer than a part name can be",
       MakeZip({{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", std::string(1025, 'a')))}}), "a.docx",
       AttachmentOutcome::kFailed, "_rels/.rels: a relationship's target longer than 1024 bytes"},
      {"no content", MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text", 0}}), "a.odt",
       AttachmentOutcome::kFailed, "no part content.xml"},
      {"encrypted content", MakeZip({{"content.xml", "<a/>", 8, 1}}), "a.ods", AttachmentOutcome::kNoReader,
       "entry content.xml is encrypted"},
      {"not an archive", "PK\x03\x04 and nothing that ends an archive", "a.xlsx", AttachmentOutcome::kFailed,
       "no end of central directory record"},
  };
  for (const RefusedCase& c : cases) {
    const AttachmentText read = ReadAttachmentText(c.bytes, c.name, "");
    EXPECT_EQ(read.outcome, c.outcome) << c.what << ": " << read.reason;
    // find must return 0, so the reason has to open the message, not merely appear in it as other
    // tests allow.
    EXPECT_EQ(read.reason.find(c.reason), 0u) << c.what << ": " << read.reason;
    // A refused document gives no partial text.
    EXPECT_TRUE(read.text.empty()) << c.what;
  }
}

}  // namespace
