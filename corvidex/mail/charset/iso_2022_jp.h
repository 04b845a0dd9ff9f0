// ISO-2022-JP (RFC 1468) and its -1, -2 and -3 variants to UTF-8, as far as their character sets map to code page
// 932.
#pragma once

#include <string>
#include <string_view>

// Appends bytes read as ISO-2022-JP. Known: ESC ( B / ( J (ASCII, JIS-Roman), ESC ( I and SO/SI (JIS X 0201
// katakana), ESC $ @ / $ B / & @ ESC $ B (JIS X 0208), ESC $ ( O / $ ( Q (JIS X 0213 plane 1, read as JIS X 0208,
// which it extends), ESC . A with ESC N (ISO-8859-1 upper half). Other two-byte sets (JIS X 0212, JIS X 0213 plane
// 2, GB 2312, KS C 5601) give one U+FFFD a character. A shift stays in force across line ends, so text that never
// returns to ASCII still decodes to its end; control bytes pass through in every shift. Bytes of 0x80 and above in
// the ASCII shift are read as code page 932 (local text written next to escape sequences); other invalid bytes
// become U+FFFD; unknown escape sequences are skipped.
void AppendIso2022Jp(std::string_view bytes, std::string& out);

// True when bytes hold an escape sequence of ISO-2022-JP (ESC $ @, ESC $ B, ESC ( B, ESC ( J, ESC ( I, ESC $ ( ...):
// the sign of unlabelled JIS text.
bool HasIso2022JpEscape(std::string_view bytes);
