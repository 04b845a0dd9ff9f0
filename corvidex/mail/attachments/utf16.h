// UTF-16 as Windows writes text files ("Unicode" text, CSV exported as Unicode) and some XML parts.
#pragma once

#include <string>
#include <string_view>

// Appends bytes of UTF-16 (little-endian unless bigEndian) as UTF-8: pairs of surrogates as one character, a lone
// surrogate or an odd last byte as U+FFFD.
void AppendUtf16(std::string_view bytes, bool bigEndian, std::string& out);
