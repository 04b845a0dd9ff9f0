// What reads an attachment that no built-in reader knows (PDF, the older Office formats, RTF, ...): the document
// filters installed on the user's system, or a converter the user names. They are strangers' code fed strangers'
// files, so they run outside the mail client's process; this is the builder's side of that arrangement.
#pragma once

#include <string_view>

#include "mail/attachments/attachment_text.h"

class IExternalAttachmentReader {
 public:
  virtual ~IExternalAttachmentReader() = default;

  // The text of an attachment for which ReadAttachmentText gave kNoReader: bytes as decoded from its transfer
  // encoding, fileName as the message names it (UTF-8), contentType the Content-Type field's value. kNoReader when
  // nothing on this machine reads its kind; kFailed, with a reason for the diagnostic log, when the reader failed,
  // crashed, hung or went past a limit. Never throws.
  virtual AttachmentText Read(std::string_view bytes, std::string_view fileName, std::string_view contentType) = 0;

  // The files read next are another message's: what one message may cost is counted anew.
  virtual void StartMessage() {}

  // True once its caller stopped a read (the job was aborted, the writer is asked to stop): every later read is
  // refused, and the text of the file that was being read is missing from its message's document.
  virtual bool Stopped() const { return false; }
};
