// Code page 932 (Shift_JIS with the NEC and IBM extensions, as Windows reads it) to UTF-8, and JIS X 0208 codes
// read through it, so that ISO-2022-JP and EUC-JP share its table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends bytes read as code page 932. Valid text converts exactly as Windows converts it; a lead byte without a
// valid trail byte becomes U+FFFD and the byte after it is read anew (so a line feed is never swallowed).
void AppendCp932(std::string_view bytes, std::string& out);

// Appends the character of JIS X 0208 row and cell bytes (each 0x21-0x7E, as ISO-2022-JP writes them), reached by
// the arithmetic to Shift_JIS; U+FFFD for bytes out of range or a code code page 932 lacks.
void AppendJisX0208(std::uint8_t first, std::uint8_t second, std::string& out);

// Appends the half-width katakana of a JIS X 0201 byte 0x21-0x5F (as ISO-2022-JP writes them after ESC ( I);
// U+FFFD for other bytes.
void AppendJisX0201Kana(std::uint8_t byte, std::string& out);
