// The text that a document filter gives, chunk by chunk in the document's order.
#pragma once

#include <windows.h>
#include <filter.h>

#include <cstddef>

#include "read_outcome.h"

// The text chunks' text in UTF-8: chunks that begin a sentence, paragraph or chapter on a line of their own, words
// apart by a space; value chunks (properties) are left out. Reads on past limitBytes only to know that there was
// more: the text then ends a little past the limit, for the client to cut and say so.
ReadOutcome ReadFilterText(IFilter* filter, std::size_t limitBytes);
