// The files attached to a message, for a document that holds their text (Corvidex.conf's attachments=text): which
// messages have any, and how each file is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "mail/attachments/attachment_text.h"
#include "mail/attachments/external_reader.h"
#include "mail/mime/part_headers.h"

struct AttachedFile {
  // As the message names it (UTF-8); a file without a name stands as its media type in parentheses, "(image/png)",
  // and files the mail client took out of the message as its X-Edmax-Attachment-File field names them.
  std::string name;
  bool named = false;  // the message gave the name
  std::string text;    // what a reader made of the file; empty when none could
};

// How the files of one message are read. The bounds on all files of a message together keep what one message
// costs the job that stores it (and so the time its progress dialog cannot answer) within about what one large
// file costs: the library's put of a text takes about as long as a reader takes for a hundred times as many bytes.
struct AttachmentReading {
  AttachmentLimits limits;  // for each file
  // The text of all files of one message: the rest is cut, and files after it are not read.
  std::size_t maxMessageTextBytes = 1u << 20;
  // The bytes of all files of one message decoded from their transfer encoding and extracted from their archives:
  // a file that would pass it is not read, and an archive stops extracting at it.
  std::size_t maxMessageWorkBytes = 64u << 20;
  IExternalAttachmentReader* external = nullptr;  // for the kinds no built-in reader knows; null: none
};

// Reads the files of one message in turn, keeping count of the text they gave.
class CAttachedFileReader {
 public:
  explicit CAttachedFileReader(const AttachmentReading& reading) : m_reading(reading) {
    if (m_reading.external) m_reading.external->StartMessage();
  }

  // The file that part (a part for which IsAttachedFile holds) with content (as the message holds it, transfer
  // encoding and all) is. An embedded message gives no text here: its text is read as the message's own. What a
  // maintainer should know (a file that is malformed, past a limit, or whose text was cut) is set in note, naming
  // the file.
  AttachedFile Read(const PartHeaders& part, std::string_view content, std::optional<std::string>& note);

 private:
  const AttachmentReading& m_reading;
  std::size_t m_textBytes = 0;
  std::size_t m_workBytes = 0;
};

// True when raw, a message as the mail client returned it, has an attached file (IsAttachedFile) anywhere in its
// structure or names files the mail client took out of it (X-Edmax-Attachment-File): the messages whose documents
// attachments=text changes. Reads the structure only: nothing is decoded but embedded messages.
bool HasAttachedFiles(std::string_view raw);

// The name of the field in which the mail client names the files it took out of a message.
inline constexpr std::string_view kDetachedFilesField = "X-Edmax-Attachment-File";
