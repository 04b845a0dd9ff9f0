#include "external_attachment_reader.h"

std::unique_ptr<IExternalAttachmentReader> MakeExternalAttachmentReader() {
  // The system's document filters and the converters a user names run in a process of their own; until that
  // process is part of the plug-in there is no such reader.
  return nullptr;
}
