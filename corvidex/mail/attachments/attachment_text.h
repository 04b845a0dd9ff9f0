// The text of an attached file, for the index: what the built-in readers make of text files, HTML, Office Open XML
// and OpenDocument documents. Nothing here needs Windows; no exception leaves it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail/attachments/zip_archive.h"

enum class AttachmentKind {
  kUnknown,  // no built-in reader: left to the system's document filters or a converter
  kText,     // text/*, .txt, .csv and the like
  kHtml,
  kDocx,
  kXlsx,
  kPptx,
  kOpenDocument,  // .odt, .ods, .odp and their templates: the same content.xml
};

struct AttachmentLimits {
  std::size_t maxInputBytes = 32u << 20;  // the attachment's decoded bytes
  std::size_t maxTextBytes = 1u << 20;    // the text it gives; beyond, the text is cut (and the reason says so)
  ZipLimits zip;                          // for documents; its maxArchiveBytes yields to maxInputBytes
};

enum class AttachmentOutcome {
  kText,      // text (possibly empty: a document without words; possibly cut at maxTextBytes)
  kNoReader,  // no built-in reader for this kind, or for what the file uses (encryption, another compression)
  kFailed,    // malformed, or past a limit: no text
};

struct AttachmentText {
  AttachmentOutcome outcome = AttachmentOutcome::kNoReader;
  AttachmentKind kind = AttachmentKind::kUnknown;
  std::string text;    // valid UTF-8 without NULs; lines end in "\n", cells are separated by tabs
  std::string reason;  // printable ASCII for the diagnostic log: why there is no text, or what is missing from it
  // What reading a document's archive inflated or copied, for a caller that bounds the work: set however the reading
  // ends, failed extractions and the look into an archive of unknown kind included.
  std::size_t inflatedBytes = 0;
};

// The kind of attachment its file name's extension (any case) says, else its content type (the Content-Type field's
// value, parameters and all).
AttachmentKind FindAttachmentKind(std::string_view fileName, std::string_view contentType);

// The text of an attachment: bytes as decoded from its transfer encoding, fileName as the message names it (UTF-8),
// contentType the Content-Type field's value. A ZIP archive of no known kind by name or type is looked into for
// an Office Open XML or OpenDocument document. Memory that runs out gives kFailed with the reason "too large to read
// (out of memory)", as a limit would.
AttachmentText ReadAttachmentText(std::string_view bytes, std::string_view fileName, std::string_view contentType,
                                  const AttachmentLimits& limits = {});
