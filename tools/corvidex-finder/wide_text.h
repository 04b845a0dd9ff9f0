// Conversion between the library's UTF-8 and the window's UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace corvidex_finder {

// Bytes that are no valid UTF-8 become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace corvidex_finder
