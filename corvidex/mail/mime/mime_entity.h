// One MIME entity (a message or a body part): its header fields and its content.
#pragma once

#include <string>
#include <string_view>

#include "mail/mail_message.h"

struct MimeEntity {
  CMailMessage::HeaderTable headers;  // unfolded and joined as CMailMessage does, values as written
  std::string_view content;           // the bytes after the empty line that ends the header block
};

// Splits an entity into its header block and content. An entity that begins with an empty line, or whose first
// line is no header field, has no header fields (all of it is content); one whose header block never ends has no
// content.
MimeEntity SplitMimeEntity(std::string_view entity);

// The value of the field named name (compared regardless of case), or null.
const std::string* FindHeaderField(const CMailMessage::HeaderTable& headers, std::string_view name);
