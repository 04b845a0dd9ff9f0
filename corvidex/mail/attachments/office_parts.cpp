#include "mail/attachments/office_parts.h"

#include <algorithm>

#include "mail/attachments/xml_reader.h"
#include "mail/attachments/xml_text.h"

namespace {

// Far more than a part of any real document has (a presentation of thousands of slides has as many); the readers look
// relationships up one by one.
constexpr std::size_t kMaxRelationships = 10000;

}  // namespace

ReadResult<std::string> ReadXmlPart(CZipArchive& archive, std::string_view name) {
  const ZipEntry* entry = archive.Find(name);
  if (!entry) return Malformed("no part " + PrintableName(name));
  ReadResult<std::string> part = archive.Extract(*entry);
  if (part.ok()) XmlPartToUtf8(part.value());
  return part;
}

ReadStatus AppendPartText(CZipArchive& archive, std::string_view name, const XmlTextRules& rules, CTextSink& sink) {
  ReadResult<std::string> part = ReadXmlPart(archive, name);
  if (!part.ok()) return std::move(part.failure());
  ReadStatus failure = AppendXmlText(part.value(), rules, sink);
  if (failure && failure->message.find(name) == std::string::npos) {
    failure->message = PrintableName(name) + ": " + failure->message;
  }
  return failure;
}

std::string ResolvePartName(std::string_view source, std::string_view target) {
  std::vector<std::string_view> segments;
  if (target.starts_with('/')) {
    target.remove_prefix(1);
  } else {
    const std::size_t slash = source.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : source.substr(0, slash);
    while (!folder.empty()) {
      const std::size_t next = folder.find('/');
      segments.push_back(folder.substr(0, next));
      folder = next == std::string_view::npos ? std::string_view() : folder.substr(next + 1);
    }
  }
  while (!target.empty()) {
    const std::size_t next = target.find('/');
    const std::string_view segment = target.substr(0, next);
    target = next == std::string_view::npos ? std::string_view() : target.substr(next + 1);
    if (segment == "..") {
      if (segments.empty()) return {};
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string name;
  for (const std::string_view segment : segments) {
    if (!name.empty()) name.push_back('/');
    name += segment;
  }
  return name;
}

ReadResult<std::vector<Relationship>> ReadRelationships(CZipArchive& archive, std::string_view source) {
  const std::size_t slash = source.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view() : source.substr(0, slash + 1));
  const std::string file(slash == std::string_view::npos ? source : source.substr(slash + 1));
  const std::string relsName = folder + "_rels/" + file + ".rels";
  std::vector<Relationship> relationships;
  if (!archive.Find(relsName)) return relationships;
  ReadResult<std::string> rels = ReadXmlPart(archive, relsName);
  if (!rels.ok()) return std::move(rels.failure());

  CXmlReader reader(rels.value());
  while (reader.Next()) {
    if (reader.Token() != XmlToken::kStart || reader.Name() != "Relationship") continue;
    if (relationships.size() == kMaxRelationships) {
      return LimitReached(PrintableName(relsName) + ": more than " + std::to_string(kMaxRelationships) +
                          " relationships");
    }
    Relationship relationship;
    relationship.id = reader.Attribute("Id").value_or("");
    const std::string type = reader.Attribute("Type").value_or("");
    relationship.type = type.substr(type.rfind('/') + 1);
    if (reader.Attribute("TargetMode").value_or("") != "External") {
      relationship.target = ResolvePartName(source, reader.Attribute("Target").value_or(""));
    }
    relationships.push_back(std::move(relationship));
  }
  if (reader.Failure()) {
    ReadFailure failure = *reader.Failure();
    failure.message = PrintableName(relsName) + ": " + failure.message;
    return failure;
  }
  return relationships;
}

const Relationship* FindRelationshipOfType(const std::vector<Relationship>& relationships, std::string_view type) {
  auto found = std::find_if(relationships.begin(), relationships.end(),
                            [&](const Relationship& r) { return r.type == type && !r.target.empty(); });
  return found == relationships.end() ? nullptr : &*found;
}

const Relationship* FindRelationshipById(const std::vector<Relationship>& relationships, std::string_view id) {
  auto found = std::find_if(relationships.begin(), relationships.end(),
                            [&](const Relationship& r) { return r.id == id && !r.target.empty(); });
  return found == relationships.end() ? nullptr : &*found;
}
