// Header values read back from the index, made readable for display.
#pragma once

#include <string>
#include <string_view>

// utf8, a header value as a document holds it (UTF-8), with the RFC 2047 encoded words and ISO-2022-JP escape
// sequences in it decoded as DecodeHeaderValue decodes them; every other byte is kept, so UTF-8 text stays UTF-8.
// Documents written without decoding hold their subjects and senders this way: the client's text converted to UTF-8,
// where an encoded word is plain ASCII. Decoded documents pass unchanged unless a value itself spells an encoded
// word. Whatever cannot be decoded is kept as written.
std::string DecodeEncodedWordsInUtf8(std::string_view utf8);
