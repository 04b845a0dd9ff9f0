/*
 * Decides what kind an attached file is and turns it into index text. The kind comes from the file
 * name's extension, then the content type, and for an unknown ZIP from the entries inside it. Text
 * and HTML go to AppendTextFile; documents open a CZipArchive and go to the matching document
 * reader, writing into a CTextSink capped at maxTextBytes. ReadAttachmentText owns the archive
 * outside its try block, so the extracted byte count reaches inflatedBytes even when a reader
 * throws.
 */
#include "mail/attachments/attachment_text.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "mail/attachments/document_readers.h"
#include "mail/attachments/text_file.h"
#include "mail/charset/utf8.h"
#include "mail/mime/content_field.h"

namespace {

// One table entry: a lowercase extension or media type, and the kind it means.
struct KindName {
  std::string_view name;
  AttachmentKind kind;
};

// Templates and macro-enabled documents keep their text where the documents do.
constexpr std::array kExtensions{
    KindName{"txt", AttachmentKind::kText},         KindName{"text", AttachmentKind::kText},
    KindName{"csv", AttachmentKind::kText},         KindName{"tsv", AttachmentKind::kText},
    KindName{"log", AttachmentKind::kText},         KindName{"md", AttachmentKind::kText},
    KindName{"htm", AttachmentKind::kHtml},         KindName{"html", AttachmentKind::kHtml},
    KindName{"docx", AttachmentKind::kDocx},        KindName{"docm", AttachmentKind::kDocx},
    KindName{"dotx", AttachmentKind::kDocx},        KindName{"xlsx", AttachmentKind::kXlsx},
    KindName{"xlsm", AttachmentKind::kXlsx},        KindName{"xltx", AttachmentKind::kXlsx},
    KindName{"pptx", AttachmentKind::kPptx},        KindName{"pptm", AttachmentKind::kPptx},
    KindName{"ppsx", AttachmentKind::kPptx},        KindName{"potx", AttachmentKind::kPptx},
    KindName{"odt", AttachmentKind::kOpenDocument}, KindName{"ods", AttachmentKind::kOpenDocument},
    KindName{"odp", AttachmentKind::kOpenDocument}, KindName{"ott", AttachmentKind::kOpenDocument},
    KindName{"ots", AttachmentKind::kOpenDocument}, KindName{"otp", AttachmentKind::kOpenDocument},
};

// Used twice: for the parsed Content-Type token, and for the value of an archive's "mimetype"
// entry, where only the OpenDocument entries count.
constexpr std::array kTypes{
    KindName{"text/html", AttachmentKind::kHtml},
    KindName{"application/vnd.openxmlformats-officedocument.wordprocessingml.document", AttachmentKind::kDocx},
    KindName{"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", AttachmentKind::kXlsx},
    KindName{"application/vnd.openxmlformats-officedocument.presentationml.presentation", AttachmentKind::kPptx},
    KindName{"application/vnd.oasis.opendocument.text", AttachmentKind::kOpenDocument},
    KindName{"application/vnd.oasis.opendocument.spreadsheet", AttachmentKind::kOpenDocument},
    KindName{"application/vnd.oasis.opendocument.presentation", AttachmentKind::kOpenDocument},
};

// Only A to Z change; any other byte, UTF-8 included, is kept, so "DOCX" becomes "docx".
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A linear search for an exact byte match; kUnknown when no entry matches.
template <std::size_t N>
AttachmentKind Lookup(const std::array<KindName, N>& table, std::string_view name) {
  auto found = std::find_if(table.begin(), table.end(), [&](const KindName& entry) { return entry.name == name; });
  return found == table.end() ? AttachmentKind::kUnknown : found->kind;
}

// An archive's kind from its contents: OpenDocument names its type in its first entry, an Office Open XML package
// in the folder of its main part.
AttachmentKind SniffArchive(CZipArchive& archive) {
  // Extracting this entry adds to the archive's ExtractedBytes. A failed extraction, or a type
  // that is not OpenDocument, falls through to the folder checks.
  if (const ZipEntry* mimetype = archive.Find("mimetype")) {
    ReadResult<std::string> type = archive.Extract(*mimetype);
    if (type.ok() && Lookup(kTypes, type.value()) == AttachmentKind::kOpenDocument) {
      return AttachmentKind::kOpenDocument;
    }
  }
  // A package holding more than one of these main parts is taken as the first one found, in this
  // order.
  if (archive.Find("word/document.xml")) return AttachmentKind::kDocx;
  if (archive.Find("xl/workbook.xml")) return AttachmentKind::kXlsx;
  if (archive.Find("ppt/presentation.xml")) return AttachmentKind::kPptx;
  return AttachmentKind::kUnknown;
}

// Read reaches this only with a document kind, so the default branch serves kOpenDocument alone.
ReadStatus ReadArchive(AttachmentKind kind, CZipArchive& archive, CTextSink& sink) {
  switch (kind) {
    case AttachmentKind::kDocx:
      return ReadDocxText(archive, sink);
    case AttachmentKind::kXlsx:
      return ReadXlsxText(archive, sink);
    case AttachmentKind::kPptx:
      return ReadPptxText(archive, sink);
    default:
      return ReadOdfText(archive, sink);
  }
}

// What the index may hold: valid UTF-8 (a document's XML may not be) without NULs.
std::string Sanitized(std::string_view text) {
  std::string checked;
  AppendUtf8Checked(text, checked);
  std::erase(checked, '\0');
  return checked;
}

// Reads into result. A document's archive is opened into archive, which outlives the reading so that what it
// extracted is counted however the reading ends, a thrown std::bad_alloc included; an archive opened to sniff its
// kind is the one then read.
void Read(std::string_view bytes, std::string_view fileName, std::string_view contentType,
          const AttachmentLimits& limits, std::optional<CZipArchive>& archive, AttachmentText& result) {
  // A kind known by name or type skips the ZIP sniff below.
  result.kind = FindAttachmentKind(fileName, contentType);
  ZipLimits zip = limits.zip;
  // With the defaults, an archive is never taken past the 32 MiB input bound, whatever ZipLimits
  // allows.
  zip.maxArchiveBytes = std::min(zip.maxArchiveBytes, limits.maxInputBytes);
  // The sniff runs only on bytes that begin with a ZIP local file header. If the open fails, the
  // kind stays kUnknown.
  if (result.kind == AttachmentKind::kUnknown && bytes.starts_with("PK\x03\x04")) {
    ReadResult<CZipArchive> opened = CZipArchive::Open(bytes, zip);
    if (opened.ok()) {
      archive.emplace(std::move(opened.value()));
      result.kind = SniffArchive(*archive);
    }
  }
  // outcome keeps its default, kNoReader, which lets CAttachedFileReader try the external reader.
  if (result.kind == AttachmentKind::kUnknown) {
    result.reason = "no built-in reader";
    return;
  }
  // Checked only for known kinds, so an oversized unknown file still goes to the external reader.
  // A 40 MiB .docx under the defaults gives kFailed, "larger than 33554432 bytes".
  if (bytes.size() > limits.maxInputBytes) {
    result.outcome = AttachmentOutcome::kFailed;
    result.reason = "larger than " + std::to_string(limits.maxInputBytes) + " bytes";
    return;
  }

  CTextSink sink(limits.maxTextBytes);
  if (result.kind == AttachmentKind::kText || result.kind == AttachmentKind::kHtml) {
    AppendTextFile(bytes, contentType, result.kind == AttachmentKind::kHtml, sink, result.reason);
  } else {
    ReadStatus failure;
    // An archive opened to sniff the kind is reused rather than opened twice.
    if (!archive) {
      ReadResult<CZipArchive> opened = CZipArchive::Open(bytes, zip);
      if (opened.ok()) {
        archive.emplace(std::move(opened.value()));
      } else {
        failure = std::move(opened.failure());
      }
    }
    if (archive) failure = ReadArchive(result.kind, *archive, sink);
    if (failure) {
      // Only kUnsupported (encryption, another compression) becomes kNoReader; every other failure
      // is kFailed.
      result.outcome =
          failure->kind == ReadFailureKind::kUnsupported ? AttachmentOutcome::kNoReader : AttachmentOutcome::kFailed;
      result.reason = std::move(failure->message);
      return;
    }
  }
  result.outcome = AttachmentOutcome::kText;
  result.text = Sanitized(sink.Text());
  // A cut is added after any reason the text reader gave, joined by "; ".
  if (sink.Truncated()) {
    if (!result.reason.empty()) result.reason += "; ";
    result.reason += "text cut at " + std::to_string(limits.maxTextBytes) + " bytes";
  }
}

}  // namespace

// The extension is what follows the last dot: "a.tar.DOCX" gives kDocx. With no dot, or an unknown
// extension, the content type decides.
AttachmentKind FindAttachmentKind(std::string_view fileName, std::string_view contentType) {
  const std::size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    const AttachmentKind byName = Lookup(kExtensions, AsciiLower(fileName.substr(dot + 1)));
    if (byName != AttachmentKind::kUnknown) return byName;
  }
  const std::string type = ParseContentField(contentType).token;
  const AttachmentKind byType = Lookup(kTypes, type);
  if (byType != AttachmentKind::kUnknown) return byType;
  return type.starts_with("text/") ? AttachmentKind::kText : AttachmentKind::kUnknown;
}

AttachmentText ReadAttachmentText(std::string_view bytes, std::string_view fileName, std::string_view contentType,
                                  const AttachmentLimits& limits) {
  AttachmentText result;
  // Kept outside the try so that its count survives an exception.
  std::optional<CZipArchive> archive;
  // Memory is what a 32-bit mail client runs short of first; a reader that cannot have it gives up on this file, as
  // on one past a limit.
  try {
    Read(bytes, fileName, contentType, limits, archive, result);
  } catch (const std::bad_alloc&) {
    result.outcome = AttachmentOutcome::kFailed;
    result.text = std::string();
    result.reason = "too large to read (out of memory)";
  } catch (const std::exception&) {
    result.outcome = AttachmentOutcome::kFailed;
    result.text = std::string();
    result.reason = "internal error";
  }
  // Zero when no archive was opened.
  if (archive) result.inflatedBytes = archive->ExtractedBytes();
  return result;
}
