// MD5 message digest: what a document was made from is remembered by the digest of the message's raw text.
#pragma once

#include <string>
#include <string_view>

// The digest of data as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view data);
