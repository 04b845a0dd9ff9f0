// MD5 message digest (RFC 1321), in lower-case hex: the re-index stamp of a message's raw text, and the stand-in
// library's "@digest" of a document's texts.
#pragma once

#include <string>
#include <string_view>

// The digest of data as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view data);
