#include "mail/mime_message.h"

#include <algorithm>

#include "mail/mime/encoded_words.h"
#include "mail/mime/structure_reader.h"

namespace {

// The document's texts are handed on as NUL-terminated strings: a NUL decoded from an encoding would cut them.
void RemoveNuls(std::string& text) {
  if (text.find('\0') == std::string::npos) return;
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
}

}  // namespace

DecodedMessage ReadMimeMessage(std::string_view raw) {
  // The client's texts end at a NUL, as the plain parser reads them.
  raw = raw.substr(0, raw.find('\0'));
  const std::string text(raw);
  const CMailMessage message(text.c_str());

  DecodedMessage decoded;
  for (const auto& [name, value] : message.Headers()) {
    decoded.headers.emplace_hint(decoded.headers.end(), name, DecodeHeaderValue(value));
  }
  decoded.hasBody = message.Body() != nullptr;
  if (!decoded.hasBody) return decoded;

  GatheredText gathered;
  CStructureReader reader(decoded.notes);
  reader.ReadEntity(message.Headers(), raw.substr(static_cast<std::size_t>(message.Body() - text.c_str())), 0, false,
                    gathered);
  decoded.text = std::move(gathered.text);
  decoded.hiddenTexts = std::move(gathered.hiddenTexts);
  RemoveNuls(decoded.text);
  for (std::string& hidden : decoded.hiddenTexts) RemoveNuls(hidden);
  return decoded;
}

std::string DecodeHeaderValue(std::string_view value) {
  std::string decoded = DecodeEncodedWords(value);
  RemoveNuls(decoded);
  return decoded;
}
