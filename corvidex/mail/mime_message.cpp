// Placeholder until the decoding reader lands: reads the message as the plain parser does.
#include "mail/mime_message.h"

DecodedMessage ReadMimeMessage(std::string_view raw) {
  const std::string text(raw);
  const CMailMessage message(text.c_str());
  DecodedMessage decoded;
  decoded.headers = message.Headers();
  decoded.hasBody = message.Body() != nullptr;
  if (decoded.hasBody) decoded.text = message.Body();
  return decoded;
}

std::string DecodeHeaderValue(std::string_view value) { return std::string(value); }
