// EUC-JP to UTF-8, through the JIS X 0208 codes that code page 932 holds (the NEC and NEC-selected IBM rows
// included, as the Windows variant of EUC-JP writes them).
#pragma once

#include <string>
#include <string_view>

// Appends bytes read as EUC-JP: ASCII, two-byte JIS X 0208, SS2 + half-width katakana; SS3 + JIS X 0212 (which code
// page 932 lacks) gives one U+FFFD; other bytes become U+FFFD one by one.
void AppendEucJp(std::string_view bytes, std::string& out);
