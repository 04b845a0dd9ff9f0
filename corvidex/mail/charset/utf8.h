// UTF-8 text checked byte by byte, so that what is handed on is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

// Appends bytes as UTF-8: well-formed sequences as they are, each ill-formed one (overlong, surrogate, beyond U+10FFFF,
// cut short) as U+FFFD, one for each longest valid beginning or stray byte.
void AppendUtf8Checked(std::string_view bytes, std::string& out);

// True when bytes are well-formed UTF-8 throughout; stops at the first ill-formed sequence and allocates nothing.
bool IsUtf8(std::string_view bytes);
