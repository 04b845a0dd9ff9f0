// Office documents made to cost their reader far more than their size: what an attacker mails to a client that reads
// attachments. Small, deterministic and quick to make, for the tests, the benchmark, fuzz seeds and messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zip_builder.h"

namespace hostile_documents {

inline std::string Relationship(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         type + "\" Target=\"" + target + "\"/>";
}

inline std::string Rels(const std::string& relationships) {
  return "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         relationships + "</Relationships>";
}

// A folder path of about nameBytes bytes ("dddd.../dddd.../"), for parts whose names are as long as ZIP allows.
inline std::string LongFolder(std::size_t nameBytes) {
  std::string folder;
  while (folder.size() + 100 < nameBytes) folder += std::string(99, 'd') + "/";
  return folder;
}

// A word processing document whose main part has a name of about nameBytes bytes and a .rels of relationships
// relationships, each a target to resolve from that long folder.
inline std::string LongNameDocx(std::size_t nameBytes, int relationships) {
  const std::string folder = LongFolder(nameBytes);
  std::string rels;
  for (int i = 0; i < relationships; ++i) {
    rels += Relationship("rId" + std::to_string(i + 10), "image", "media/image" + std::to_string(i) + ".png");
  }
  return MakeZip(
      {{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", folder + "document.xml"))},
       {folder + "document.xml", "<w:document><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>"},
       {folder + "_rels/document.xml.rels", Rels(rels)}});
}

// A presentation that lists one slide entries times; the slide has a name of about nameBytes bytes and a .rels of
// relationships relationships.
inline std::string RepeatedSlidesPptx(std::size_t nameBytes, int entries, int relationships) {
  const std::string folder = LongFolder(nameBytes);
  std::string list, slideRels;
  for (int i = 0; i < entries; ++i) list += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId1\"/>";
  for (int i = 0; i < relationships; ++i) {
    slideRels += Relationship("rId" + std::to_string(i + 1), "image", "../media/image" + std::to_string(i) + ".png");
  }
  return MakeZip({{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "ppt/presentation.xml"))},
                  {"ppt/_rels/presentation.xml.rels", Rels(Relationship("rId1", "slide", folder + "slide.xml"))},
                  {"ppt/presentation.xml", "<p:presentation><p:sldIdLst>" + list + "</p:sldIdLst></p:presentation>"},
                  {"ppt/" + folder + "slide.xml",
                   "<p:sld><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>slide</a:t></a:r>"
                   "</a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>"},
                  {"ppt/" + folder + "_rels/slide.xml.rels", Rels(slideRels)}});
}

// A presentation of sldIds slide entries whose ids match none of its relationships relationships.
inline std::string UnmatchedSlidesPptx(int sldIds, int relationships) {
  std::string list, rels;
  for (int i = 0; i < sldIds; ++i) {
    list += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"x" + std::to_string(i) + "\"/>";
  }
  for (int i = 0; i < relationships; ++i) {
    rels += Relationship("rId" + std::to_string(i + 1), "slide", "slides/slide" + std::to_string(i + 1) + ".xml");
  }
  return MakeZip({{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "ppt/presentation.xml"))},
                  {"ppt/_rels/presentation.xml.rels", Rels(rels)},
                  {"ppt/presentation.xml", "<p:presentation><p:sldIdLst>" + list + "</p:sldIdLst></p:presentation>"}});
}

// A spreadsheet whose shared strings part is stringsBytes bytes of empty items ("<si/>"): millions of strings out of
// a part that compresses within the archive's ratio (a blank now and then, where a fixed sequence puts one, keeps it
// from compressing further).
// A workbook of one sheet whose shared strings part is strings (the <sst> element whole).
inline std::string SharedStringsXlsx(const std::string& strings) {
  return MakeZip(
      {{"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "xl/workbook.xml"))},
       {"xl/_rels/workbook.xml.rels", Rels(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                           Relationship("rId2", "sharedStrings", "sharedStrings.xml"))},
       {"xl/workbook.xml", "<workbook><sheets><sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/sharedStrings.xml", strings},
       {"xl/worksheets/sheet1.xml",
        "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>"}});
}

inline std::string EmptyStringsXlsx(std::size_t stringsBytes) {
  std::string strings = "<sst>";
  strings.reserve(stringsBytes);
  for (std::uint32_t state = 1; strings.size() + 12 < stringsBytes;) {
    state = state * 1103515245u + 12345u;
    strings += (state >> 16) % 16 == 0 ? "<si />" : "<si/>";
  }
  return SharedStringsXlsx(strings + "</sst>");
}

// Shared strings of textBytes of letters that do not repeat (they compress about 1.6 times, as text does).
inline std::string LongStringsXlsx(std::size_t textBytes) {
  std::string strings = "<sst>";
  strings.reserve(textBytes + textBytes / 8);
  for (std::uint32_t state = 1, written = 0; written < textBytes; written += 64) {
    strings += "<si><t>";
    for (int i = 0; i < 64; ++i) {
      state = state * 1103515245u + 12345u;
      strings.push_back(static_cast<char>('a' + (state >> 16) % 26));
    }
    strings += "</t></si>";
  }
  return SharedStringsXlsx(strings + "</sst>");
}

constexpr std::size_t kBadCrcBytes = 1u << 20;

// A word processing document whose package .rels (kBadCrcBytes, nearly all blanks) fails its CRC once inflated, and
// whose "mimetype" entry (read only when the archive's kind is sniffed) says 39 bytes and inflates to kBadCrcBytes.
inline std::string BadCrcDocx() {
  std::string rels = Rels(Relationship("rId1", "officeDocument", "word/document.xml"));
  rels.resize(kBadCrcBytes, ' ');
  return MakeZip(
      {{"mimetype", std::string(kBadCrcBytes, 'm'), 8, 0, false, {}, 39},
       {"_rels/.rels", rels, 8, 0, false, 0x12345678},
       {"word/document.xml", "<w:document><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>"}});
}

struct HostileDocument {
  const char* fileName;  // as the fixtures are written out
  std::string bytes;
};

// The documents as an attacker first sent them.
inline std::vector<HostileDocument> HostileDocuments() {
  return {
      {"hostile-long-name.docx", LongNameDocx(60000, 10000)},
      {"hostile-repeated-slides.pptx", RepeatedSlidesPptx(60000, 20, 10000)},
      {"hostile-unmatched-slides.pptx", UnmatchedSlidesPptx(80000, 10000)},
      {"hostile-empty-strings.xlsx", EmptyStringsXlsx(32u << 20)},
      {"hostile-bad-crc.docx", BadCrcDocx()},
  };
}

}  // namespace hostile_documents
