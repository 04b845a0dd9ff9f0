// A converter program that the user names for an extension, run as a child of the helper (and so in its job): the
// attachment's path in its command line, its standard output read as UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

#include "read_outcome.h"

// command: UTF-8, with "%1" for the path. folder: the private folder (with a trailing backslash), the converter's
// working folder, where its error output is kept for the reason of a failure. A converter that ends with a code
// other than 0 failed; one that writes more than limitBytes is stopped there, its text kept.
ReadOutcome RunConverter(const std::string& command, const std::wstring& inputPath, const std::wstring& folder,
                         std::size_t limitBytes);
