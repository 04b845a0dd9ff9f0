// The spreadsheets of Office Open XML: the workbook lists the sheets, whose cells refer to the shared strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "mail/attachments/document_readers.h"
#include "mail/attachments/office_parts.h"
#include "mail/attachments/xml_reader.h"

namespace {

// Far more than any workbook has; each sheet is a part to extract.
constexpr std::size_t kMaxSheets = 5000;
// Far more than any workbook has (a sheet of a million distinct strings is rare and slow to make); an empty item
// costs six bytes of XML, and 32 MiB of them would be millions of strings to hold.
constexpr std::size_t kMaxSharedStrings = 1000000;
// The text of all shared strings together. A sheet gives at most the text limit (1 MiB) to the index, and a workbook
// of 16 MiB of distinct strings is a database dump: beyond, it is not read. With the sheet being read beside it (an
// entry of at most 32 MiB), one workbook's strings and XML stay within 64 MiB.
constexpr std::size_t kMaxSharedStringBytes = 16u << 20;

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

// The workbook's shared strings, one after another in one buffer: millions of small strings cost no more than their
// bytes and four bytes each. Their text is no longer than the part's XML, which is checked to fit the offsets.
class CSharedStrings {
 public:
  std::size_t Size() const { return m_ends.size(); }
  std::size_t TextBytes() const { return m_text.size(); }
  std::string_view At(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
  }
  void Add(std::string_view text) {
    m_text += text;
    m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
  }

 private:
  std::string m_text;
  std::vector<std::uint32_t> m_ends;
};

ReadResult<CSharedStrings> ReadSharedStrings(CZipArchive& archive, std::string_view name) {
  CSharedStrings strings;
  ReadResult<std::string> xml = ReadXmlPart(archive, name);
  if (!xml.ok()) return std::move(xml.failure());
  if (xml.value().size() >= std::size_t{0xFFFFFFFF}) return InPart(name, LimitReached("larger than 4 GiB"));
  CXmlReader reader(xml.value());
  CStringItem item;
  bool inItem = false;
  while (reader.Next()) {
    if (reader.Name() == "si" && reader.Token() != XmlToken::kText) {
      inItem = reader.Token() == XmlToken::kStart;
      if (inItem) continue;
      if (strings.Size() == kMaxSharedStrings) {
        return InPart(name, LimitReached("more than " + std::to_string(kMaxSharedStrings) + " shared strings"));
      }
      const std::string text = item.Take();
      if (strings.TextBytes() + text.size() > kMaxSharedStringBytes) {
        return InPart(name, LimitReached("shared strings of more than " + std::to_string(kMaxSharedStringBytes) +
                                         " bytes of text"));
      }
      strings.Add(text);
    } else if (inItem) {
      item.Observe(reader);
    }
  }
  if (reader.Failure()) return InPart(name, *reader.Failure());
  return strings;
}

// The text a cell shows, from its type ("t") and value ("v") or inline string; empty for booleans and errors,
// whose stored values are codes.
std::string CellText(std::string_view type, std::string value, std::string inlineText, const CSharedStrings& shared) {
  if (type == "inlineStr") return inlineText;
  if (type == "b" || type == "e") return {};
  if (type != "s") return value;
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) return {};
  const std::size_t index = std::stoul(value);
  return index < shared.Size() ? std::string(shared.At(index)) : std::string();
}

ReadStatus AppendSheet(CZipArchive& archive, std::string_view name, const CSharedStrings& shared, CTextSink& sink) {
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

struct Sheet {
  std::string name;
  std::string part;
};

// The sheets' names and parts, in the workbook's order; a part listed again is listed once. Every sheet of the list
// counts toward kMaxSheets, whether it names a part or not.
ReadResult<std::vector<Sheet>> Sheets(CZipArchive& archive, const std::string& workbook, const CRelationships& parts) {
  ReadResult<std::string> xml = ReadXmlPart(archive, workbook);
  if (!xml.ok()) return std::move(xml.failure());
  std::vector<Sheet> sheets;
  std::unordered_set<std::string> listed;
  std::size_t entries = 0;
  CXmlReader reader(xml.value());
  while (reader.Next()) {
    if (reader.Token() != XmlToken::kStart || reader.Name() != "sheet") continue;
    if (entries++ == kMaxSheets) {
      return LimitReached("workbook of more than " + std::to_string(kMaxSheets) + " sheet entries");
    }
    std::string part = parts.TargetById(reader.Attribute("id", true).value_or(""));
    if (!part.empty() && listed.insert(part).second) {
      sheets.push_back({reader.Attribute("name").value_or(""), std::move(part)});
    }
  }
  if (reader.Failure()) return InPart(workbook, *reader.Failure());
  return sheets;
}

}  // namespace

ReadStatus ReadXlsxText(CZipArchive& archive, CTextSink& sink) {
  ReadResult<CRelationships> root = ReadRelationships(archive, "");
  if (!root.ok()) return std::move(root.failure());
  std::string workbook = root.value().TargetOfType("officeDocument");
  if (workbook.empty()) workbook = "xl/workbook.xml";
  ReadResult<CRelationships> parts = ReadRelationships(archive, workbook);
  if (!parts.ok()) return std::move(parts.failure());

  CSharedStrings shared;
  if (const std::string strings = parts.value().TargetOfType("sharedStrings"); !strings.empty()) {
    ReadResult<CSharedStrings> read = ReadSharedStrings(archive, strings);
    if (!read.ok()) return std::move(read.failure());
    shared = std::move(read.value());
  }

  ReadResult<std::vector<Sheet>> sheets = Sheets(archive, workbook, parts.value());
  if (!sheets.ok()) return std::move(sheets.failure());
  for (const Sheet& sheet : sheets.value()) {
    if (sink.Full()) break;
    sink.EndLine();
    sink.Append(sheet.name);
    sink.EndLine();
    if (ReadStatus failure = AppendSheet(archive, sheet.part, shared, sink)) return failure;
  }
  return std::nullopt;
}
