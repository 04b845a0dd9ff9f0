/*
 * Turns the text of three Corvidex.conf settings into what the index job uses. Each parser returns
 * its choice together with a diagnostic line when it does not know the value, so a bad value falls
 * back to a default instead of failing.
 */
#include "index/document_format.h"

namespace {
constexpr std::string_view kMime = "mime";
constexpr std::string_view kText = "text";
constexpr std::string_view kOn = "on";
constexpr std::string_view kOff = "off";

// Only text is folded, and only A to Z; lowerCase must already be lower case, and every other byte
// must match exactly.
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

DocumentFormatSetting ParseAttachmentsSetting(std::string_view value, DocumentFormat format) {
  if (value.empty()) return {format, {}};
  const std::string setting = std::string("Corvidex.conf: attachments=") + std::string(value);
  if (!EqualsIgnoringAsciiCase(value, kText)) {
    return {format, setting + " is not a known value (text, or nothing); attached files give their names only"};
  }
  // This is checked only after the value is known to be text, so a misspelled value reports its
  // spelling rather than the format.
  if (format == DocumentFormat::kRaw) {
    return {format, setting + " needs decode=mime; attached files are not read"};
  }
  return {DocumentFormat::kDecodedWithFiles, {}};
}

ConversationsSetting ParseConversationsSetting(std::string_view value) {
  // An empty value and "off" both give the default with no problem.
  if (value.empty() || EqualsIgnoringAsciiCase(value, kOff)) return {};
  if (EqualsIgnoringAsciiCase(value, kOn)) return {true, {}};
  return {false, std::string("Corvidex.conf: conversations=") + std::string(value) +
                     " is not a known value (on, or off); documents are stored without conversations"};
}
