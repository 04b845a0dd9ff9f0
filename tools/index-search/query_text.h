// The characters of a query as the query language reads them: what Japanese input methods type in full width is
// the same as its ASCII form, and the text is sound UTF-8 without control characters, so that whatever reaches the
// full-text library is a valid C string.
#pragma once

#include <string>
#include <string_view>

namespace corvidex_search {

// The query text with full-width ASCII (U+FF01..U+FF5E) as ASCII, the ideographic space (U+3000) and every control
// character (NUL included) as a space, the typographic double quotes (U+201C, U+201D, U+201E, U+301D, U+301E,
// U+301F) as '"', and every byte that is no part of a sound UTF-8 sequence as U+FFFD.
std::string FoldQueryText(std::string_view utf8);

// The text with the yen signs that a Japanese keyboard types for a backslash (U+00A5, U+FFE5) as '\'.
std::string FoldYenSigns(std::string_view utf8);

// True for the characters that part the pieces of a folded query.
inline bool IsQuerySpace(char c) { return c == ' '; }

// Letters A-Z as a-z; other bytes as they are.
std::string LowerAscii(std::string_view text);

}  // namespace corvidex_search
