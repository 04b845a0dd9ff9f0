// What the header fields of one MIME entity say about it: its type, its transfer encoding, whether it is a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mail/mail_message.h"
#include "mail/mime/content_field.h"
#include "mail/mime/transfer_encoding.h"

struct PartHeaders {
  std::string contentTypeValue;  // the Content-Type field as written, parameters and all
  ContentField type;
  ContentField disposition;
  TransferEncoding encoding = TransferEncoding::kIdentity;
  // The media type in lower case; a missing or malformed one is the default (text/plain, or message/rfc822 in a
  // multipart/digest).
  std::string mediaType;
  // The disposition's filename, else the type's name, in UTF-8; nullopt when the entity has neither.
  std::optional<std::string> fileName;

  bool Named() const { return fileName && !fileName->empty(); }
  std::string_view Major() const { return std::string_view(mediaType).substr(0, mediaType.find('/')); }
  std::string_view Subtype() const { return std::string_view(mediaType).substr(mediaType.find('/') + 1); }
  bool IsMultipart() const { return Major() == "multipart"; }
  bool IsMessage() const { return mediaType == "message/rfc822" || mediaType == "message/global"; }
};

// digestPart: the entity is a part of a multipart/digest, whose parts are messages unless they say otherwise.
PartHeaders ReadPartHeaders(const CMailMessage::HeaderTable& headers, bool digestPart);

// Whether a part that is not a multipart is a file attached to the message, when attachments are read: it says it
// is one (disposition "attachment"), has a name, or is of a type other than text; an embedded message only when it
// says so or has a name (a message forwarded inline is part of the text).
bool IsAttachedFile(const PartHeaders& part);
