#include "mail/mime_message.h"

#include <algorithm>
#include <optional>

#include "mail/mime/encoded_words.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/structure_reader.h"

namespace {

// The document's texts are handed on as NUL-terminated strings: a NUL decoded from an encoding would cut them.
void RemoveNuls(std::string& text) {
  if (text.find('\0') == std::string::npos) return;
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
}

}  // namespace

DecodedMessage ReadMimeMessage(std::string_view raw, const AttachmentReading* files) {
  // The client's texts end at a NUL, as the plain parser reads them.
  raw = raw.substr(0, raw.find('\0'));
  // The plain parser needs a NUL-terminated text, but reads no further than the header block: only that is copied.
  const std::string headerBlock(raw.substr(0, HeaderBlockLength(raw)));
  const CMailMessage message(headerBlock.c_str());

  DecodedMessage decoded;
  for (const auto& [name, value] : message.Headers()) {
    decoded.headers.emplace_hint(decoded.headers.end(), name, DecodeHeaderValue(value));
  }
  decoded.hasBody = message.Body() != nullptr;
  if (!decoded.hasBody) return decoded;

  GatheredText gathered;
  std::optional<CAttachedFileReader> fileReader;
  if (files) fileReader.emplace(*files);
  CStructureReader reader(decoded.notes, fileReader ? &*fileReader : nullptr);
  reader.ReadEntity(message.Headers(), raw.substr(headerBlock.size()), 0, false, gathered);
  decoded.text = std::move(gathered.text);
  decoded.hiddenTexts = std::move(gathered.hiddenTexts);
  RemoveNuls(decoded.text);
  for (std::string& hidden : decoded.hiddenTexts) RemoveNuls(hidden);
  if (!files) return decoded;

  decoded.files = std::move(gathered.files);
  const std::string* detached = FindHeaderField(decoded.headers, kDetachedFilesField);
  if (detached && !detached->empty()) decoded.files.push_back({*detached, true, {}});
  for (AttachedFile& file : decoded.files) {
    RemoveNuls(file.name);
    RemoveNuls(file.text);
  }
  return decoded;
}

std::string DecodeHeaderValue(std::string_view value) {
  std::string decoded = DecodeEncodedWords(value);
  RemoveNuls(decoded);
  return decoded;
}
