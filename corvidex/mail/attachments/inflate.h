// Raw deflate data (as a ZIP entry holds it) decompressed through zlib, with a bound on what it may expand to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail/attachments/read_failure.h"

// The bytes that compressed expands to. A kLimit failure when they would be more than maxOutput (decompression
// stops there, so a bomb costs no more than the limit) or memory runs out; kMalformed when the data is corrupt or
// cut short. sizeHint: the size the archive declares, used only to reserve memory (capped by maxOutput).
// produced: the bytes decompressed, set whether it succeeds or fails, for a caller that bounds the work of failed
// extractions too.
ReadResult<std::string> InflateRaw(std::string_view compressed, std::size_t maxOutput, std::size_t sizeHint,
                                   std::size_t& produced);
