/*
 * Splits a MIME entity into its header fields and its content, and looks fields up by name.
 * SplitMimeEntity decides from the first line whether there is a header block at all. It then
 * finds the first empty line and has CMailMessage parse the bytes before it into the header table.
 * The content is a view into the input, so it is valid only while the caller's buffer lives.
 */
#include "mail/mime/mime_entity.h"

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A field line: a name of printable bytes other than blanks, then a colon.
bool IsFieldLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

MimeEntity SplitMimeEntity(std::string_view entity) {
  const std::size_t firstEnd = entity.find('\n');
  std::string_view firstLine = entity.substr(0, firstEnd);
  if (!firstLine.empty() && firstLine.back() == '\r') firstLine.remove_suffix(1);
  if (firstLine.empty()) {
    // An empty first line means no headers, and the content starts after it; a value that is only
    // "\r" has no content at all.
    return {{}, firstEnd == std::string_view::npos ? std::string_view() : entity.substr(firstEnd + 1)};
  }
  if (!IsFieldLine(firstLine)) return {{}, entity};

  // The header block ends at the first empty line.
  std::size_t lineStart = firstEnd == std::string_view::npos ? entity.size() : firstEnd + 1;
  std::size_t headerEnd = entity.size();
  std::size_t contentStart = entity.size();
  while (lineStart < entity.size()) {
    const std::size_t lineEnd = entity.find('\n', lineStart);
    const std::size_t next = lineEnd == std::string_view::npos ? entity.size() : lineEnd + 1;
    const std::string_view line = entity.substr(lineStart, next - lineStart);
    // An empty line ends the header block. A lone "\r" can only be the last bytes of the entity.
    if (line == "\n" || line == "\r\n" || line == "\r") {
      headerEnd = lineStart;
      contentStart = next;
      break;
    }
    lineStart = next;
  }
  // Copied so that c_str() yields NUL-terminated text holding just the header block.
  const std::string headerBlock(entity.substr(0, headerEnd));
  MimeEntity result{CMailMessage(headerBlock.c_str()).Headers(), entity.substr(contentStart)};
  return result;
}

const std::string* FindHeaderField(const CMailMessage::HeaderTable& headers, std::string_view name) {
  for (const auto& [fieldName, value] : headers) {
    if (SameNoCase(fieldName, name)) return &value;
  }
  return nullptr;
}
