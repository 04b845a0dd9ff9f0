// Reading a mail message with its MIME structure and encodings decoded, for documents that can be found by the
// words a person reads rather than by the bytes of a transfer encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/attached_files.h"
#include "mail/mail_message.h"

// What a message gives its document once decoded. Every text is UTF-8.
struct DecodedMessage {
  // The top-level header fields, named and joined exactly as CMailMessage keeps them, each value decoded as
  // DecodeHeaderValue does.
  CMailMessage::HeaderTable headers;
  // True when an empty line ends the top-level header block (as CMailMessage::Body() is non-null).
  bool hasBody = false;
  // The readable text of the message: its text/plain parts (or, where a part has no plain alternative, its
  // text/html with tags, scripts and styles removed and entities decoded), and the text of embedded messages, in
  // the order of the message, parts separated by a line feed.
  std::string text;
  // Texts that should find the message without being shown as its text: subjects of embedded messages and the file
  // names of attachments, in the order of the message.
  std::vector<std::string> hiddenTexts;
  // Things a maintainer may want to know, for the diagnostic log (an unknown charset, a structure cut short, an
  // attached file that could not be read).
  std::vector<std::string> notes;
  // Only when files are read: the attached files in the order of the message (named text parts among them, which
  // then give no text above), then the files the mail client took out of it (kDetachedFilesField), as one.
  std::vector<AttachedFile> files;
};

// Reads raw, the bytes of a message exactly as the mail client returned them: its "code page 932" text holds 8bit
// bodies of any charset byte for byte. Never fails: whatever cannot be decoded is kept as far as it could be read.
// Like the plain parser, it reads up to the first NUL. Every text it gives is valid UTF-8 without NULs (a NUL that
// an encoding decodes to is dropped), so that it can be handed on as a C string.
// files: how to read the attached files (null: as before files were read, their names alone as hidden texts).
DecodedMessage ReadMimeMessage(std::string_view raw, const AttachmentReading* files = nullptr);

// A header value (already unfolded) as a person reads it, in UTF-8: RFC 2047 encoded words decoded (adjacent ones
// joined without the white space between them; malformed ones kept as written), raw ISO-2022-JP escape sequences
// decoded, every other byte read as code page 932. Valid UTF-8 without NULs.
std::string DecodeHeaderValue(std::string_view value);
