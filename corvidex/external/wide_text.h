// UTF-8 and the system's UTF-16, for the wide file, registry and process functions.
#pragma once

#include <string>
#include <string_view>

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
