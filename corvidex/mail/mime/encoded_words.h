// RFC 2047 encoded words in header values.
#pragma once

#include <string>
#include <string_view>

// The header value as UTF-8: encoded words ("=?charset?B|Q?text?=", any case) decoded, the blanks between adjacent
// ones dropped and the bytes of adjacent words of one charset joined before they are read (a character may be
// split between them). A word that a fold split (so that its text holds blanks) is read whole. Words that are
// malformed are kept as written; a word in an unknown charset is read like unlabelled text. The rest of the value
// is read as unlabelled text: code page 932, or ISO-2022-JP where it holds escape sequences.
std::string DecodeEncodedWords(std::string_view value);
