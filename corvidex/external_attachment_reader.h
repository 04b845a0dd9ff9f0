// Where the index job and the quiet updates get the reader of the attached files that no built-in reader knows
// (mail/attachments/external_reader.h).
#pragma once

#include <memory>

#include "mail/attachments/external_reader.h"

// A reader for one index job, or for the quiet updates' writer thread (each makes its own and uses it on its own
// thread only), or null when there is none: then the built-in readers alone read attached files, and the others
// give their names only. Made only when Corvidex.conf's attachments=text reads files.
std::unique_ptr<IExternalAttachmentReader> MakeExternalAttachmentReader();
