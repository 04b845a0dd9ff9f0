// The parts of an Office Open XML package (a ZIP archive of XML parts tied together by relationships) and the
// content part of an OpenDocument file, as the document readers take them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/attachments/read_failure.h"
#include "mail/attachments/text_sink.h"
#include "mail/attachments/xml_text.h"
#include "mail/attachments/zip_archive.h"

// The part named name, as UTF-8 XML. A missing part is a kMalformed failure that names it.
ReadResult<std::string> ReadXmlPart(CZipArchive& archive, std::string_view name);

// Appends the text of the part named name to sink, as rules read it; a failure names the part.
ReadStatus AppendPartText(CZipArchive& archive, std::string_view name, const XmlTextRules& rules, CTextSink& sink);

struct Relationship {
  std::string id;
  std::string type;    // the last segment of the relationship type: "officeDocument", "slide", "notesSlide"
  std::string target;  // the part it points to, as a name within the archive; empty for an external target
};

// The relationships of the part named source ("" for the package itself), from its .rels part; none when the
// part has no .rels part.
ReadResult<std::vector<Relationship>> ReadRelationships(CZipArchive& archive, std::string_view source);

// The first relationship of this type among relationships, or null.
const Relationship* FindRelationshipOfType(const std::vector<Relationship>& relationships, std::string_view type);
const Relationship* FindRelationshipById(const std::vector<Relationship>& relationships, std::string_view id);

// A relationship's target read from source's folder: "../notesSlides/n1.xml" from "ppt/slides/s1.xml" is
// "ppt/notesSlides/n1.xml"; a target that begins with '/' is taken from the package's root. Empty when it climbs
// out of the package.
std::string ResolvePartName(std::string_view source, std::string_view target);
