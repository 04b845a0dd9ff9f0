// The parts of an Office Open XML package (a ZIP archive of XML parts tied together by relationships) and the
// content part of an OpenDocument file, as the document readers take them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "mail/attachments/read_failure.h"
#include "mail/attachments/text_sink.h"
#include "mail/attachments/xml_text.h"
#include "mail/attachments/zip_archive.h"

// The part named name, as UTF-8 XML. A missing part is a kMalformed failure that names it.
ReadResult<std::string> ReadXmlPart(CZipArchive& archive, std::string_view name);

// Appends the text of the part named name to sink, as rules read it; a failure names the part.
ReadStatus AppendPartText(CZipArchive& archive, std::string_view name, const XmlTextRules& rules, CTextSink& sink);

// The relationships of one part, as its .rels part lists them, indexed by id and by type. Targets are kept as
// written and resolved to part names only when asked for, so that many relationships of a part with a long name do
// not each hold a copy of its folder.
class CRelationships {
 public:
  // The part the first relationship of this type points to ("officeDocument", "slide", "notesSlide": the last
  // segment of the relationship type); empty when none points into the package.
  std::string TargetOfType(std::string_view type) const;
  // The part the relationship of this id points to; empty when there is none or it points outside the package.
  std::string TargetById(std::string_view id) const;

 private:
  friend ReadResult<CRelationships> ReadRelationships(CZipArchive& archive, std::string_view source);
  // Keeps the first relationship of each id and of each type whose target lies in the package.
  void Add(std::string id, std::string type, std::string target);

  std::string m_source;
  std::unordered_map<std::string, std::string> m_targetById;
  std::unordered_map<std::string, std::string> m_targetByType;
};

// The relationships of the part named source ("" for the package itself), from its .rels part; none when the
// part has no .rels part. More than 10,000 relationships, or a target (other than an external one) longer than
// 1 KiB, refuse the part as past a limit: no real document comes near either.
ReadResult<CRelationships> ReadRelationships(CZipArchive& archive, std::string_view source);

// A relationship's target read from source's folder: "../notesSlides/n1.xml" from "ppt/slides/s1.xml" is
// "ppt/notesSlides/n1.xml"; a target that begins with '/' is taken from the package's root. Empty when it climbs
// out of the package.
std::string ResolvePartName(std::string_view source, std::string_view target);
