// The spreadsheets of Office Open XML: the workbook lists the sheets, whose cells refer to the shared strings.
#include <string>
#include <vector>

#include "mail/attachments/document_readers.h"
#include "mail/attachments/office_parts.h"
#include "mail/attachments/xml_reader.h"

namespace {

// Far more than any workbook has; each sheet is a part to extract.
constexpr std::size_t kMaxSheets = 5000;

ReadFailure InPart(std::string_view part, ReadFailure failure) {
  failure.message = PrintableName(part) + ": " + failure.message;
  return failure;
}

// The strings of a string item ("si", or a cell's inline "is"): its text runs, without the phonetic readings
// ("rPh") that Japanese spreadsheets add to them.
class CStringItem {
 public:
  void Observe(const CXmlReader& reader) {
    const std::string_view name = reader.Name();
    switch (reader.Token()) {
      case XmlToken::kStart:
        if (name == "rPh") ++m_phonetic;
        if (name == "t") ++m_run;
        break;
      case XmlToken::kEnd:
        if (name == "rPh" && m_phonetic) --m_phonetic;
        if (name == "t" && m_run) --m_run;
        break;
      case XmlToken::kText:
        if (m_run && !m_phonetic) m_text += reader.Text();
        break;
    }
  }
  std::string Take() {
    m_phonetic = m_run = 0;
    return std::move(m_text);
  }

 private:
  std::string m_text;
  int m_phonetic = 0;
  int m_run = 0;
};

ReadResult<std::vector<std::string>> ReadSharedStrings(CZipArchive& archive, std::string_view name) {
  std::vector<std::string> strings;
  ReadResult<std::string> xml = ReadXmlPart(archive, name);
  if (!xml.ok()) return std::move(xml.failure());
  CXmlReader reader(xml.value());
  CStringItem item;
  bool inItem = false;
  while (reader.Next()) {
    if (reader.Name() == "si" && reader.Token() != XmlToken::kText) {
      inItem = reader.Token() == XmlToken::kStart;
      if (!inItem) strings.push_back(item.Take());
    } else if (inItem) {
      item.Observe(reader);
    }
  }
  if (reader.Failure()) return InPart(name, *reader.Failure());
  return strings;
}

// The text a cell shows, from its type ("t") and value ("v") or inline string; empty for booleans and errors,
// whose stored values are codes.
std::string CellText(std::string_view type, std::string value, std::string inlineText,
                     const std::vector<std::string>& shared) {
  if (type == "inlineStr") return inlineText;
  if (type == "b" || type == "e") return {};
  if (type != "s") return value;
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) return {};
  const std::size_t index = std::stoul(value);
  return index < shared.size() ? shared[index] : std::string();
}

ReadStatus AppendSheet(CZipArchive& archive, std::string_view name, const std::vector<std::string>& shared,
                       CTextSink& sink) {
  ReadResult<std::string> xml = ReadXmlPart(archive, name);
  if (!xml.ok()) return std::move(xml.failure());
  CXmlReader reader(xml.value());
  std::string type, value;
  CStringItem inlineString;
  bool inValue = false, inInline = false;
  while (!sink.Full() && reader.Next()) {
    const std::string_view element = reader.Name();
    const XmlToken token = reader.Token();
    if (token == XmlToken::kStart && element == "c") {
      type = reader.Attribute("t").value_or("n");
      value.clear();
      inlineString.Take();
    } else if (token != XmlToken::kText && element == "v") {
      inValue = token == XmlToken::kStart;
    } else if (token != XmlToken::kText && element == "is") {
      inInline = token == XmlToken::kStart;
    } else if (inInline) {
      inlineString.Observe(reader);
    } else if (token == XmlToken::kText && inValue) {
      value += reader.Text();
    } else if (token == XmlToken::kEnd && element == "c") {
      const std::string text = CellText(type, std::move(value), inlineString.Take(), shared);
      value.clear();
      if (!text.empty()) {
        sink.Separate('\t');
        sink.Append(text);
      }
    } else if (token == XmlToken::kEnd && element == "row") {
      sink.EndLine();
    }
  }
  if (reader.Failure()) return InPart(name, *reader.Failure());
  return std::nullopt;
}

}  // namespace

ReadStatus ReadXlsxText(CZipArchive& archive, CTextSink& sink) {
  ReadResult<std::vector<Relationship>> root = ReadRelationships(archive, "");
  if (!root.ok()) return std::move(root.failure());
  const Relationship* main = FindRelationshipOfType(root.value(), "officeDocument");
  const std::string workbook = main ? main->target : "xl/workbook.xml";
  ReadResult<std::vector<Relationship>> parts = ReadRelationships(archive, workbook);
  if (!parts.ok()) return std::move(parts.failure());

  std::vector<std::string> shared;
  if (const Relationship* strings = FindRelationshipOfType(parts.value(), "sharedStrings")) {
    ReadResult<std::vector<std::string>> read = ReadSharedStrings(archive, strings->target);
    if (!read.ok()) return std::move(read.failure());
    shared = std::move(read.value());
  }

  ReadResult<std::string> xml = ReadXmlPart(archive, workbook);
  if (!xml.ok()) return std::move(xml.failure());
  // The sheets' names and parts, in the workbook's order.
  std::vector<std::pair<std::string, std::string>> sheets;
  CXmlReader reader(xml.value());
  while (reader.Next()) {
    if (reader.Token() != XmlToken::kStart || reader.Name() != "sheet") continue;
    const Relationship* sheet = FindRelationshipById(parts.value(), reader.Attribute("id", true).value_or(""));
    if (sheets.size() == kMaxSheets)
      return LimitReached("workbook of more than " + std::to_string(kMaxSheets) + " sheets");
    if (sheet) sheets.emplace_back(reader.Attribute("name").value_or(""), sheet->target);
  }
  if (reader.Failure()) return InPart(workbook, *reader.Failure());

  for (const auto& [name, part] : sheets) {
    if (sink.Full()) break;
    sink.EndLine();
    sink.Append(name);
    sink.EndLine();
    if (ReadStatus failure = AppendSheet(archive, part, shared, sink)) return failure;
  }
  return std::nullopt;
}
