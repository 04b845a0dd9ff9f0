#include "mail/attached_files.h"

#include <algorithm>
#include <new>

#include "mail/mime/mime_entity.h"
#include "mail/mime/multipart.h"
#include "mail/mime/structure_reader.h"

namespace {

// A file name as it may stand in the diagnostic log (UTF-8): no control characters, and not too long.
std::string LoggedName(std::string_view name) {
  constexpr std::size_t kMaxBytes = 80;
  std::string logged;
  for (const char c : name.substr(0, kMaxBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    logged.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  if (name.size() > kMaxBytes) {
    while (!logged.empty() && (static_cast<unsigned char>(logged.back()) & 0xC0) == 0x80) logged.pop_back();
    if (!logged.empty() && static_cast<unsigned char>(logged.back()) >= 0xC0) logged.pop_back();
    logged += "...";
  }
  return logged;
}

// A file without a name stands as its media type, which is ASCII in any message that follows the rules; a byte that
// is not printable ASCII stands as '?', so that the name is valid UTF-8 whatever the message holds.
std::string UnnamedFile(std::string_view mediaType) {
  std::string name = "(";
  for (const char c : mediaType) name.push_back(c > 0x20 && c < 0x7F ? c : '?');
  return name + ")";
}

// Cuts text to at most maxBytes, at a character boundary (text is UTF-8).
void CutText(std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

bool HasAttachedFiles(std::string_view content, const PartHeaders& part, int depth);

bool EntityHasAttachedFiles(std::string_view entity, bool digestPart, int depth) {
  const MimeEntity split = SplitMimeEntity(entity);
  return HasAttachedFiles(split.content, ReadPartHeaders(split.headers, digestPart), depth);
}

// The same parts as CStructureReader visits when it reads files (every alternative too), to the same depth.
bool HasAttachedFiles(std::string_view content, const PartHeaders& part, int depth) {
  if (part.IsMultipart()) {
    const std::optional<std::string> boundary = FindParameter(part.type, "boundary");
    if (!boundary || boundary->empty()) return false;  // read as text
    if (depth >= kMaxMimeDepth) return false;
    const bool digest = part.Subtype() == "digest";
    const MultipartBody body = SplitMultipart(content, *boundary);
    return std::any_of(body.parts.begin(), body.parts.end(),
                       [&](std::string_view entity) { return EntityHasAttachedFiles(entity, digest, depth + 1); });
  }
  if (IsAttachedFile(part)) return true;
  if (!part.IsMessage() || depth >= kMaxMimeDepth) return false;
  if (part.encoding == TransferEncoding::kIdentity) return EntityHasAttachedFiles(content, false, depth + 1);
  return EntityHasAttachedFiles(DecodeTransfer(part.encoding, content), false, depth + 1);
}

}  // namespace

AttachedFile CAttachedFileReader::Read(const PartHeaders& part, std::string_view content,
                                       std::optional<std::string>& note) {
  // Memory is what a 32-bit mail client runs short of first: a file whose reading cannot have it is refused, and
  // the message's other files are read as they would have been.
  AttachedFile file;
  const std::size_t workBefore = m_workBytes;
  try {
    ReadFile(part, content, file, note);
  } catch (const std::bad_alloc&) {
    file.text = std::string();
    // What was decoded before memory ran out is not known: the file counts as its bytes.
    m_workBytes = std::max(m_workBytes, workBefore + content.size());
    try {
      note = "attachment \"" + LoggedName(file.name) + "\": too large to read (out of memory)";
    } catch (const std::bad_alloc&) {
      note.reset();
    }
  }
  return file;
}

void CAttachedFileReader::ReadFile(const PartHeaders& part, std::string_view content, AttachedFile& file,
                                   std::optional<std::string>& note) {
  file.named = part.Named();
  file.name = file.named ? *part.fileName : UnnamedFile(part.mediaType);
  if (part.IsMessage()) return;
  const std::string fileName = file.named ? *part.fileName : std::string();
  auto noteFile = [&](const std::string& why) { note = "attachment \"" + LoggedName(file.name) + "\": " + why; };
  auto tookAlready = [&](std::size_t took) {
    return "the message's attachments took " + std::to_string(took) + " of " +
           std::to_string(m_reading.maxMessageWorkBytes) + " already";
  };

  const std::size_t room =
      m_reading.maxMessageTextBytes > m_textBytes ? m_reading.maxMessageTextBytes - m_textBytes : 0;
  if (room == 0) {
    noteFile("not read: the message's attachments gave " + std::to_string(m_textBytes) + " bytes of text already");
    return;
  }
  const std::size_t work =
      m_reading.maxMessageWorkBytes > m_workBytes ? m_reading.maxMessageWorkBytes - m_workBytes : 0;
  if (work == 0) {
    noteFile("not read: " + tookAlready(m_workBytes));
    return;
  }
  // Every byte decoded or extracted counts, whether the file then gives text or not.
  const bool encoded = part.encoding != TransferEncoding::kIdentity;
  std::string decoded;
  std::string_view bytes = content;
  if (encoded) {
    bytes = decoded = DecodeTransfer(part.encoding, content);
    m_workBytes += bytes.size();
  }
  if (bytes.size() > work) {
    noteFile("not read: " + std::to_string(bytes.size()) + " bytes, and " +
             tookAlready(m_reading.maxMessageWorkBytes - work));
    return;
  }
  if (!encoded) m_workBytes += bytes.size();

  AttachmentLimits limits = m_reading.limits;
  limits.maxTextBytes = std::min(limits.maxTextBytes, room);
  limits.zip.maxTotalBytes = std::min(limits.zip.maxTotalBytes, work - bytes.size());
  AttachmentText read = ReadAttachmentText(bytes, fileName, part.contentTypeValue, limits);
  m_workBytes += read.inflatedBytes;
  if (read.outcome == AttachmentOutcome::kNoReader && m_reading.external) {
    read = m_reading.external->Read(bytes, fileName, part.contentTypeValue);
    m_workBytes += read.inflatedBytes;
    if (read.outcome == AttachmentOutcome::kText && read.text.size() > room) {
      CutText(read.text, room);
      if (read.reason.empty()) read.reason = "text cut at " + std::to_string(room) + " bytes";
    }
  }
  switch (read.outcome) {
    case AttachmentOutcome::kText:
      file.text = std::move(read.text);
      if (!read.reason.empty()) noteFile(read.reason);
      break;
    case AttachmentOutcome::kFailed:
      noteFile(read.reason.empty() ? std::string("no text") : read.reason);
      break;
    case AttachmentOutcome::kNoReader:
      break;  // a kind nothing here reads (an image, a PDF without a filter): nothing to tell
  }
  m_textBytes += file.text.size();
}

bool HasAttachedFiles(std::string_view raw) {
  raw = raw.substr(0, raw.find('\0'));
  const std::size_t headerLength = HeaderBlockLength(raw);
  const std::string headerBlock(raw.substr(0, headerLength));
  const CMailMessage message(headerBlock.c_str());
  if (!message.Body()) return false;
  const std::string* detached = FindHeaderField(message.Headers(), kDetachedFilesField);
  if (detached && !detached->empty()) return true;
  return HasAttachedFiles(raw.substr(headerLength), ReadPartHeaders(message.Headers(), false), 0);
}
