// Where the index job and the quiet updates get the reader of the attached files that no built-in reader knows
// (mail/attachments/external_reader.h).
#pragma once

#include <functional>
#include <memory>

#include "mail/attachments/external_reader.h"

// A reader for one index job, or for the quiet updates' writer thread (each makes its own and uses it on its own
// thread only): the helper program beside Corvidex.dll with Corvidex.conf's settings for it. Null when those
// settings turn the document filters off and name no converter: then the built-in readers alone read attached
// files, and the others give their names only. yield: called while a helper runs, on the caller's thread (the
// job's dialog keeps its pace); false from it stops the read. Empty where the thread may wait in one piece.
std::unique_ptr<IExternalAttachmentReader> MakeExternalAttachmentReader(std::function<bool()> yield = {});
