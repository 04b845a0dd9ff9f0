// The Western single-byte character sets mail is written in.
#pragma once

#include <string>
#include <string_view>

enum class SingleByteCharset { kLatin1, kLatin9, kWindows1252 };

// Appends bytes read in charset; the bytes Windows-1252 leaves undefined become U+FFFD.
void AppendSingleByte(SingleByteCharset charset, std::string_view bytes, std::string& out);
