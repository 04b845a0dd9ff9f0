// The word processing and presentation documents of Office Open XML, and OpenDocument, whose text is all in the XML
// of a few parts.
#include <string>
#include <unordered_set>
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
  ReadResult<CRelationships> root = ReadRelationships(archive, "");
  if (!root.ok()) return std::move(root.failure());
  std::string main = root.value().TargetOfType("officeDocument");
  return main.empty() ? std::string(fallback) : main;
}

// The slides' parts in the order of the presentation's list, not of their part names; a part listed again is
// listed once. Every entry of the list counts toward kMaxSlides, whether it names a slide or not.
ReadResult<std::vector<std::string>> SlideParts(CZipArchive& archive, const std::string& presentation) {
  ReadResult<CRelationships> parts = ReadRelationships(archive, presentation);
  if (!parts.ok()) return std::move(parts.failure());
  ReadResult<std::string> xml = ReadXmlPart(archive, presentation);
  if (!xml.ok()) return std::move(xml.failure());

  std::vector<std::string> slides;
  std::unordered_set<std::string> listed;
  std::size_t entries = 0;
  CXmlReader reader(xml.value());
  while (reader.Next()) {
    if (reader.Token() != XmlToken::kStart || reader.Name() != "sldId") continue;
    if (entries++ == kMaxSlides) {
      return LimitReached("presentation of more than " + std::to_string(kMaxSlides) + " slide entries");
    }
    std::string slide = parts.value().TargetById(reader.Attribute("id", true).value_or(""));
    if (!slide.empty() && listed.insert(slide).second) slides.push_back(std::move(slide));
  }
  if (reader.Failure()) {
    ReadFailure failure = *reader.Failure();
    failure.message = PrintableName(presentation) + ": " + failure.message;
    return failure;
  }
  return slides;
}

}  // namespace

ReadStatus ReadDocxText(CZipArchive& archive, CTextSink& sink) {
  ReadResult<std::string> document = MainPart(archive, "word/document.xml");
  if (!document.ok()) return std::move(document.failure());
  if (ReadStatus failure = AppendPartText(archive, document.value(), kWordRules, sink)) return failure;
  ReadResult<CRelationships> parts = ReadRelationships(archive, document.value());
  if (!parts.ok()) return std::move(parts.failure());
  for (const char* type : {"footnotes", "endnotes", "comments"}) {
    const std::string part = parts.value().TargetOfType(type);
    if (part.empty() || sink.Full()) continue;
    sink.EndLine();
    if (ReadStatus failure = AppendPartText(archive, part, kWordRules, sink)) return failure;
  }
  return std::nullopt;
}

ReadStatus ReadPptxText(CZipArchive& archive, CTextSink& sink) {
  ReadResult<std::string> presentation = MainPart(archive, "ppt/presentation.xml");
  if (!presentation.ok()) return std::move(presentation.failure());
  ReadResult<std::vector<std::string>> slides = SlideParts(archive, presentation.value());
  if (!slides.ok()) return std::move(slides.failure());

  for (const std::string& slide : slides.value()) {
    if (sink.Full()) break;
    sink.EndLine();
    if (ReadStatus failure = AppendPartText(archive, slide, kDrawingRules, sink)) return failure;
    ReadResult<CRelationships> slideParts = ReadRelationships(archive, slide);
    if (!slideParts.ok()) return std::move(slideParts.failure());
    const std::string notes = slideParts.value().TargetOfType("notesSlide");
    if (!notes.empty()) {
      sink.EndLine();
      if (ReadStatus failure = AppendPartText(archive, notes, kDrawingRules, sink)) return failure;
    }
  }
  return std::nullopt;
}

ReadStatus ReadOdfText(CZipArchive& archive, CTextSink& sink) {
  return AppendPartText(archive, "content.xml", kOpenDocumentRules, sink);
}
