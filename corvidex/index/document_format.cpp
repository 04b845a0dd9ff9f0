#include "index/document_format.h"

namespace {
constexpr std::string_view kMime = "mime";

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (((c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c) != lowerCase[i]) return false;
  }
  return true;
}
}  // namespace

DocumentFormatSetting ParseDecodeSetting(std::string_view value) {
  if (value.empty()) return {};
  if (EqualsIgnoringAsciiCase(value, kMime)) return {DocumentFormat::kDecoded, {}};
  return {DocumentFormat::kRaw, std::string("Corvidex.conf: decode=") + std::string(value) +
                                    " is not a known value (mime, or nothing); messages are stored undecoded"};
}
