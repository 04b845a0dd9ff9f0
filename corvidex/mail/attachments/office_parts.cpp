/*
 * Reads the XML parts of an Office package from a ZIP archive, and the relationships that link
 * them. ReadXmlPart finds and extracts a part and turns it into UTF-8 XML. AppendPartText runs
 * that part through the XML text rules into a sink and puts the part's name on any failure.
 * ReadRelationships works out the .rels name from a source part and parses each Relationship
 * element within two limits into a CRelationships. Its targets stay as written until TargetOfType
 * or TargetById resolves them against the source with ResolvePartName.
 */
#include "mail/attachments/office_parts.h"

#include "mail/attachments/xml_reader.h"
#include "mail/attachments/xml_text.h"

namespace {

// Far more than a part of any real document has (a presentation of thousands of slides has as many).
constexpr std::size_t kMaxRelationships = 10000;
// Real targets are part names well under 100 bytes; a link to the outside (a hyperlink) is not resolved, and may be
// longer.
constexpr std::size_t kMaxTargetBytes = 1024;

}  // namespace

ReadResult<std::string> ReadXmlPart(CZipArchive& archive, std::string_view name) {
  const ZipEntry* entry = archive.Find(name);
  if (!entry) return Malformed("no part " + PrintableName(name));
  ReadResult<std::string> part = archive.Extract(*entry);
  // Only a successful extraction is converted; a failed one is returned as Extract gave it.
  if (part.ok()) XmlPartToUtf8(part.value());
  return part;
}

ReadStatus AppendPartText(CZipArchive& archive, std::string_view name, const XmlTextRules& rules, CTextSink& sink) {
  ReadResult<std::string> part = ReadXmlPart(archive, name);
  if (!part.ok()) return std::move(part.failure());
  ReadStatus failure = AppendXmlText(part.value(), rules, sink);
  // The name is added only when the message does not already contain it, so a message is never
  // prefixed with the same name twice.
  if (failure && failure->message.find(name) == std::string::npos) {
    failure->message = PrintableName(name) + ": " + failure->message;
  }
  return failure;
}

// Builds a stack of segments: the source's folder (all before its last slash), or nothing for a
// rooted target. Each target segment is then pushed, ".." pops one, and empty or "." segments are
// dropped. Example: source "ppt/slides/s1.xml" with target "../media/a.png" starts as ppt, slides;
// ".." leaves ppt; the result is "ppt/media/a.png".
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
      // A ".." with nothing left to pop climbs out of the package, which callers see as an empty
      // name.
      if (segments.empty()) return {};
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  // A rooted target made only of "/", "." or empty segments also gives an empty name.
  std::string name;
  for (const std::string_view segment : segments) {
    if (!name.empty()) name.push_back('/');
    name += segment;
  }
  return name;
}

void CRelationships::Add(std::string id, std::string type, std::string target) {
  // A target that resolves to nothing is dropped here, so neither lookup ever finds it; only the
  // written target is stored, and it is resolved again on each lookup.
  if (ResolvePartName(m_source, target).empty()) return;
  // Only the first relationship of each type is kept, and emplace likewise keeps the first of a
  // repeated id. The target is copied here because it is moved into the id map below.
  if (!m_targetByType.contains(type)) m_targetByType.emplace(std::move(type), target);
  m_targetById.emplace(std::move(id), std::move(target));
}

std::string CRelationships::TargetOfType(std::string_view type) const {
  const auto found = m_targetByType.find(std::string(type));
  return found == m_targetByType.end() ? std::string() : ResolvePartName(m_source, found->second);
}

std::string CRelationships::TargetById(std::string_view id) const {
  const auto found = m_targetById.find(std::string(id));
  return found == m_targetById.end() ? std::string() : ResolvePartName(m_source, found->second);
}

ReadResult<CRelationships> ReadRelationships(CZipArchive& archive, std::string_view source) {
  const std::size_t slash = source.rfind('/');
  // For "ppt/slides/s1.xml" this gives "ppt/slides/_rels/s1.xml.rels"; for the package itself ("")
  // it gives "_rels/.rels".
  const std::string folder(slash == std::string_view::npos ? std::string_view() : source.substr(0, slash + 1));
  const std::string file(slash == std::string_view::npos ? source : source.substr(slash + 1));
  const std::string relsName = folder + "_rels/" + file + ".rels";
  CRelationships relationships;
  relationships.m_source = source;
  // A part without a .rels part is not a failure; it simply has no relationships.
  if (!archive.Find(relsName)) return relationships;
  ReadResult<std::string> rels = ReadXmlPart(archive, relsName);
  if (!rels.ok()) return std::move(rels.failure());

  CXmlReader reader(rels.value());
  std::size_t count = 0;
  while (reader.Next()) {
    if (reader.Token() != XmlToken::kStart || reader.Name() != "Relationship") continue;
    // The count is compared before it grows, so the 10,001st Relationship fails. External ones
    // count too, since they are skipped only after this check.
    if (count++ == kMaxRelationships) {
      return LimitReached(PrintableName(relsName) + ": more than " + std::to_string(kMaxRelationships) +
                          " relationships");
    }
    // External targets are skipped before the length check, so a long hyperlink never refuses the
    // part.
    if (reader.Attribute("TargetMode").value_or("") == "External") continue;
    std::string target = reader.Attribute("Target").value_or("");
    if (target.size() > kMaxTargetBytes) {
      return LimitReached(PrintableName(relsName) + ": a relationship's target longer than " +
                          std::to_string(kMaxTargetBytes) + " bytes");
    }
    const std::string type = reader.Attribute("Type").value_or("");
    // Only the type's last segment is kept. With no slash, rfind gives npos, and npos + 1 wraps to
    // 0, which keeps the whole type.
    relationships.Add(reader.Attribute("Id").value_or(""), type.substr(type.rfind('/') + 1), std::move(target));
  }
  if (reader.Failure()) {
    ReadFailure failure = *reader.Failure();
    failure.message = PrintableName(relsName) + ": " + failure.message;
    return failure;
  }
  return relationships;
}
