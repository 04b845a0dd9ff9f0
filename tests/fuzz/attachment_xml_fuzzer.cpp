// libFuzzer target for the XML reader and the document readers' rules: any bytes, as plain XML and as the XML part of
// each kind of document (packed in a stored archive), must give valid UTF-8 text without NULs or a reason of
// printable ASCII, read with the shipped limits. Built and run by scripts/fuzz-attachments.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../native/corvidex/attachments/zip_builder.h"
#include "mail/attachments/attachment_text.h"
#include "mail/attachments/xml_reader.h"
#include "mail/attachments/xml_text.h"
#include "mail/charset/utf8.h"
#include "input_heap.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireClean(const std::string& text) {
  std::string checked;
  AppendUtf8Checked(text, checked);
  Require(checked == text);
  Require(text.find('\0') == std::string::npos);
}

void RequirePrintable(const std::string& reason) {
  for (const char c : reason) Require(c >= 0x20 && c <= 0x7E);
}

std::string Rels(const std::string& relationships) { return "<Relationships>" + relationships + "</Relationships>"; }
std::string Rel(const char* id, const char* type, const char* target) {
  return std::string("<Relationship Id=\"") + id + "\" Type=\"t/" + type + "\" Target=\"" + target + "\"/>";
}

// The packages in which xml stands for the parts whose text the readers take.
std::vector<std::pair<const char*, std::string>> Packages(const std::string& xml) {
  const std::string root = Rels(Rel("rId1", "officeDocument", "main.xml"));
  return {
      {"a.docx", MakeZip({{"_rels/.rels", root, 0}, {"main.xml", xml, 0}})},
      {"a.xlsx", MakeZip({{"_rels/.rels", root, 0},
                          {"_rels/main.xml.rels",
                           Rels(Rel("rId1", "worksheet", "s.xml") + Rel("rId2", "sharedStrings", "s.xml")), 0},
                          {"main.xml", "<workbook><sheet name=\"s\" r:id=\"rId1\"/></workbook>", 0},
                          {"s.xml", xml, 0}})},
      {"a.pptx", MakeZip({{"_rels/.rels", root, 0},
                          {"_rels/main.xml.rels", Rels(Rel("rId1", "slide", "s.xml")), 0},
                          {"main.xml", "<presentation><sldId r:id=\"rId1\"/></presentation>", 0},
                          {"_rels/s.xml.rels", Rels(Rel("rId1", "notesSlide", "s.xml")), 0},
                          {"s.xml", xml, 0}})},
      {"a.odt", MakeZip({{"content.xml", xml, 0}})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const input_heap::CInputHeap heap;  // what reading this input holds at once, checked at its end
  const std::string xml(reinterpret_cast<const char*>(data), size);

  CXmlReader reader(xml);
  while (reader.Next()) {
    if (reader.Token() == XmlToken::kStart) {
      (void)reader.Attribute("id", true);
      (void)reader.Attribute("c");
    }
    Require(reader.Depth() <= CXmlReader::kDefaultMaxDepth);
  }
  if (reader.Failure()) RequirePrintable(reader.Failure()->message);

  ReadResult<std::string> text = XmlText(xml, 4096);
  if (text.ok()) Require(text.value().size() <= 4096);

  const AttachmentLimits limits;  // the shipped ones
  for (const auto& [name, package] : Packages(xml)) {
    const AttachmentText read = ReadAttachmentText(package, name, "", limits);
    RequireClean(read.text);
    RequirePrintable(read.reason);
    Require(read.outcome != AttachmentOutcome::kNoReader);
  }
  return 0;
}
