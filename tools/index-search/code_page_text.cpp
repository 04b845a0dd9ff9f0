/*
 * Converts UTF-8 text to a Windows code page through CodePageConverter.
 */
#include "code_page_text.h"

#include "text/code_page.h"

namespace corvidex_search {

std::optional<std::string> Utf8ToCodePage(std::string_view utf8, unsigned codePage) {
  const std::string text(utf8);  // NUL-terminated for the converter
  CodePageConverter converter;
  const char* converted = converter.Convert(text.c_str(), kUtf8CodePage, static_cast<int>(codePage));
  // A null result from the converter becomes nullopt.
  if (!converted) return std::nullopt;
  return std::string(converted);
}

}  // namespace corvidex_search
