// The word processing and presentation documents of Office Open XML, and OpenDocument, whose text is all in the XML
// of a few parts.
#include <string>
#include <vector>

#include "mail/attachments/document_readers.h"
#include "mail/attachments/office_parts.h"
#include "mail/attachments/xml_reader.h"

namespace {

// Far more than any presentation has; each slide is a part or two to extract.
constexpr std::size_t kMaxSlides = 5000;

// Text runs ("t") in paragraphs; the properties hold tab stops ("tab") that are no tabs, and the fallback of an
// alternate content repeats its choice.
const XmlTextRules kWordRules{.textIn = {"t"},
                              .skip = {"pPr", "rPr", "Fallback"},
                              .lineAfter = {"p"},
                              .lineAt = {"br", "cr"},
                              .tabAt = {"tab", "ptab"}};

const XmlTextRules kDrawingRules{.textIn = {"t"}, .skip = {"Fallback"}, .lineAfter = {"p"}, .lineAt = {"br"}};

// OpenDocument's text is in paragraphs and headings, with its blanks collapsed; spaces beyond one are written as
// elements. Tracked changes keep deleted text.
const XmlTextRules kOpenDocumentRules{.textIn = {"p", "h"},
                                      .skip = {"tracked-changes"},
                                      .lineAfter = {"p", "h"},
                                      .lineAt = {"line-break"},
                                      .tabAt = {"tab"},
                                      .spacesAt = {"s"},
                                      .collapseBlanks = true};

// The package's main part (the target of its officeDocument relationship), or fallback where it names none.
ReadResult<std::string> MainPart(CZipArchive& archive, std::string_view fallback) {
  ReadResult<std::vector<Relationship>> root = ReadRelationships(archive, "");
  if (!root.ok()) return std::move(root.failure());
  const Relationship* main = FindRelationshipOfType(root.value(), "officeDocument");
  return main ? main->target : std::string(fallback);
}

}  // namespace

ReadStatus ReadDocxText(CZipArchive& archive, CTextSink& sink) {
  ReadResult<std::string> document = MainPart(archive, "word/document.xml");
  if (!document.ok()) return std::move(document.failure());
  if (ReadStatus failure = AppendPartText(archive, document.value(), kWordRules, sink)) return failure;
  ReadResult<std::vector<Relationship>> parts = ReadRelationships(archive, document.value());
  if (!parts.ok()) return std::move(parts.failure());
  for (const char* type : {"footnotes", "endnotes", "comments"}) {
    const Relationship* part = FindRelationshipOfType(parts.value(), type);
    if (!part || sink.Full()) continue;
    sink.EndLine();
    if (ReadStatus failure = AppendPartText(archive, part->target, kWordRules, sink)) return failure;
  }
  return std::nullopt;
}

ReadStatus ReadPptxText(CZipArchive& archive, CTextSink& sink) {
  ReadResult<std::string> presentation = MainPart(archive, "ppt/presentation.xml");
  if (!presentation.ok()) return std::move(presentation.failure());
  ReadResult<std::vector<Relationship>> parts = ReadRelationships(archive, presentation.value());
  if (!parts.ok()) return std::move(parts.failure());
  ReadResult<std::string> xml = ReadXmlPart(archive, presentation.value());
  if (!xml.ok()) return std::move(xml.failure());

  // The slides in the order of the presentation's list, not of their part names.
  std::vector<std::string> slides;
  CXmlReader reader(xml.value());
  while (reader.Next()) {
    if (reader.Token() != XmlToken::kStart || reader.Name() != "sldId") continue;
    const Relationship* slide = FindRelationshipById(parts.value(), reader.Attribute("id", true).value_or(""));
    if (slides.size() == kMaxSlides)
      return LimitReached("presentation of more than " + std::to_string(kMaxSlides) + " slides");
    if (slide) slides.push_back(slide->target);
  }
  if (reader.Failure()) {
    ReadFailure failure = *reader.Failure();
    failure.message = PrintableName(presentation.value()) + ": " + failure.message;
    return failure;
  }

  for (const std::string& slide : slides) {
    if (sink.Full()) break;
    sink.EndLine();
    if (ReadStatus failure = AppendPartText(archive, slide, kDrawingRules, sink)) return failure;
    ReadResult<std::vector<Relationship>> slideParts = ReadRelationships(archive, slide);
    if (!slideParts.ok()) return std::move(slideParts.failure());
    if (const Relationship* notes = FindRelationshipOfType(slideParts.value(), "notesSlide")) {
      sink.EndLine();
      if (ReadStatus failure = AppendPartText(archive, notes->target, kDrawingRules, sink)) return failure;
    }
  }
  return std::nullopt;
}

ReadStatus ReadOdfText(CZipArchive& archive, CTextSink& sink) {
  return AppendPartText(archive, "content.xml", kOpenDocumentRules, sink);
}
