#include "mail/attachments/attachment_text.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <utility>

#include "mail/attachments/document_readers.h"
#include "mail/attachments/text_file.h"
#include "mail/charset/utf8.h"
#include "mail/mime/content_field.h"

namespace {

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

constexpr std::array kTypes{
    KindName{"text/html", AttachmentKind::kHtml},
    KindName{"application/vnd.openxmlformats-officedocument.wordprocessingml.document", AttachmentKind::kDocx},
    KindName{"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", AttachmentKind::kXlsx},
    KindName{"application/vnd.openxmlformats-officedocument.presentationml.presentation", AttachmentKind::kPptx},
    KindName{"application/vnd.oasis.opendocument.text", AttachmentKind::kOpenDocument},
    KindName{"application/vnd.oasis.opendocument.spreadsheet", AttachmentKind::kOpenDocument},
    KindName{"application/vnd.oasis.opendocument.presentation", AttachmentKind::kOpenDocument},
};

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

template <std::size_t N>
AttachmentKind Lookup(const std::array<KindName, N>& table, std::string_view name) {
  auto found = std::find_if(table.begin(), table.end(), [&](const KindName& entry) { return entry.name == name; });
  return found == table.end() ? AttachmentKind::kUnknown : found->kind;
}

// An archive's kind from its contents: OpenDocument names its type in its first entry, an Office Open XML package
// in the folder of its main part.
AttachmentKind SniffArchive(std::string_view bytes, const ZipLimits& limits) {
  ReadResult<CZipArchive> archive = CZipArchive::Open(bytes, limits);
  if (!archive.ok()) return AttachmentKind::kUnknown;
  if (const ZipEntry* mimetype = archive.value().Find("mimetype")) {
    ReadResult<std::string> type = archive.value().Extract(*mimetype);
    if (type.ok() && Lookup(kTypes, type.value()) == AttachmentKind::kOpenDocument) {
      return AttachmentKind::kOpenDocument;
    }
  }
  if (archive.value().Find("word/document.xml")) return AttachmentKind::kDocx;
  if (archive.value().Find("xl/workbook.xml")) return AttachmentKind::kXlsx;
  if (archive.value().Find("ppt/presentation.xml")) return AttachmentKind::kPptx;
  return AttachmentKind::kUnknown;
}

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

// inflated: what was extracted from the archive.
ReadStatus ReadDocument(AttachmentKind kind, std::string_view bytes, const ZipLimits& limits, CTextSink& sink,
                        std::size_t& inflated) {
  ReadResult<CZipArchive> archive = CZipArchive::Open(bytes, limits);
  if (!archive.ok()) return std::move(archive.failure());
  ReadStatus status = ReadArchive(kind, archive.value(), sink);
  inflated = archive.value().ExtractedBytes();
  return status;
}

// What the index may hold: valid UTF-8 (a document's XML may not be) without NULs.
std::string Sanitized(std::string_view text) {
  std::string checked;
  AppendUtf8Checked(text, checked);
  std::erase(checked, '\0');
  return checked;
}

AttachmentText Read(std::string_view bytes, std::string_view fileName, std::string_view contentType,
                    const AttachmentLimits& limits) {
  AttachmentText result;
  result.kind = FindAttachmentKind(fileName, contentType);
  ZipLimits zip = limits.zip;
  zip.maxArchiveBytes = std::min(zip.maxArchiveBytes, limits.maxInputBytes);
  if (result.kind == AttachmentKind::kUnknown && bytes.starts_with("PK\x03\x04")) {
    result.kind = SniffArchive(bytes, zip);
  }
  if (result.kind == AttachmentKind::kUnknown) {
    result.reason = "no built-in reader";
    return result;
  }
  if (bytes.size() > limits.maxInputBytes) {
    result.outcome = AttachmentOutcome::kFailed;
    result.reason = "larger than " + std::to_string(limits.maxInputBytes) + " bytes";
    return result;
  }

  CTextSink sink(limits.maxTextBytes);
  if (result.kind == AttachmentKind::kText || result.kind == AttachmentKind::kHtml) {
    AppendTextFile(bytes, contentType, result.kind == AttachmentKind::kHtml, sink, result.reason);
  } else if (ReadStatus failure = ReadDocument(result.kind, bytes, zip, sink, result.inflatedBytes)) {
    result.outcome =
        failure->kind == ReadFailureKind::kUnsupported ? AttachmentOutcome::kNoReader : AttachmentOutcome::kFailed;
    result.reason = std::move(failure->message);
    return result;
  }
  result.outcome = AttachmentOutcome::kText;
  result.text = Sanitized(sink.Text());
  if (sink.Truncated()) {
    if (!result.reason.empty()) result.reason += "; ";
    result.reason += "text cut at " + std::to_string(limits.maxTextBytes) + " bytes";
  }
  return result;
}

}  // namespace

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
  // Memory is what a 32-bit mail client runs short of first; a reader that cannot have it gives up on this file.
  try {
    return Read(bytes, fileName, contentType, limits);
  } catch (const std::bad_alloc&) {
    return {AttachmentOutcome::kFailed, AttachmentKind::kUnknown, {}, "out of memory"};
  } catch (const std::exception&) {
    return {AttachmentOutcome::kFailed, AttachmentKind::kUnknown, {}, "internal error"};
  }
}
