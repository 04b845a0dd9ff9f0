#include "mail/attached_files.h"

#include <algorithm>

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
  AttachedFile file;
  file.named = part.Named();
  file.name = file.named ? *part.fileName : UnnamedFile(part.mediaType);
  if (part.IsMessage()) return file;
  const std::string fileName = file.named ? *part.fileName : std::string();
  auto noteFile = [&](const std::string& why) { note = "attachment \"" + LoggedName(file.name) + "\": " + why; };

  const std::size_t room =
      m_reading.maxMessageTextBytes > m_textBytes ? m_reading.maxMessageTextBytes - m_textBytes : 0;
  if (room == 0) {
    noteFile("not read: the message's attachments gave " + std::to_string(m_textBytes) + " bytes of text already");
    return file;
  }
  std::string decoded;
  std::string_view bytes = content;
  if (part.encoding != TransferEncoding::kIdentity) bytes = decoded = DecodeTransfer(part.encoding, content);
  const std::size_t work =
      m_reading.maxMessageWorkBytes > m_workBytes ? m_reading.maxMessageWorkBytes - m_workBytes : 0;
  if (bytes.size() > work) {
    noteFile("not read: " + std::to_string(bytes.size()) + " bytes, and the message's attachments took " +
             std::to_string(m_workBytes) + " of " + std::to_string(m_reading.maxMessageWorkBytes) + " already");
    return file;
  }

  AttachmentLimits limits = m_reading.limits;
  limits.maxTextBytes = std::min(limits.maxTextBytes, room);
  limits.zip.maxTotalBytes = std::min(limits.zip.maxTotalBytes, work - bytes.size());
  AttachmentText read = ReadAttachmentText(bytes, fileName, part.contentTypeValue, limits);
  m_workBytes += bytes.size() + read.inflatedBytes;
  if (read.outcome == AttachmentOutcome::kNoReader && m_reading.external) {
    read = m_reading.external->Read(bytes, fileName, part.contentTypeValue);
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
  return file;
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
