// How the index job turns a message into its document: Corvidex.conf's "decode" setting.
#pragma once

#include <string>
#include <string_view>

enum class DocumentFormat {
  kRaw,      // the message's text as the client gives it, in UTF-8: transfer encodings and encoded words kept
  kDecoded,  // the MIME structure read and every encoding decoded (ReadMimeMessage)
};

// The configuration key that chooses the format.
constexpr const char* kDecodeSettingKey = "decode";

struct DocumentFormatSetting {
  DocumentFormat format = DocumentFormat::kRaw;
  // Why the value was not taken, as a line for the diagnostic log; empty when it was.
  std::string problem;
};

// The format that value (as the configuration reader gives it, blanks trimmed) names: empty is kRaw, "mime" in any
// letter case is kDecoded. Any other value is kRaw with a problem that names it: a mistyped value keeps the format
// that documents had before the setting existed rather than stopping the plug-in from loading.
DocumentFormatSetting ParseDecodeSetting(std::string_view value);
