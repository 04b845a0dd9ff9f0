// How the index job turns a message into its document: Corvidex.conf's "decode" setting.
#pragma once

#include <string>
#include <string_view>

#include "corvidex_settings.h"

enum class DocumentFormat {
  kRaw,               // the message's text as the client gives it, in UTF-8: transfer encodings and encoded words kept
  kDecoded,           // the MIME structure read and every encoding decoded (ReadMimeMessage)
  kDecodedWithFiles,  // decoded, and the text of the attached files read into the document
};

// The configuration keys that choose the format.
constexpr const char* kDecodeSettingKey = CorvidexSettingKey(CorvidexSetting::kDecode);
constexpr const char* kAttachmentsSettingKey = CorvidexSettingKey(CorvidexSetting::kAttachments);
// Whether documents carry what finding a message's conversation needs (index/conversation_attributes.h).
constexpr const char* kConversationsSettingKey = CorvidexSettingKey(CorvidexSetting::kConversations);

struct DocumentFormatSetting {
  DocumentFormat format = DocumentFormat::kRaw;
  // Why the value was not taken, as a line for the diagnostic log; empty when it was.
  std::string problem;
};

// The format that value (as the configuration reader gives it, blanks trimmed) names: empty is kRaw, "mime" in any
// letter case is kDecoded. Any other value is kRaw with a problem that names it: a mistyped value keeps the format
// that documents had before the setting existed rather than stopping the plug-in from loading.
DocumentFormatSetting ParseDecodeSetting(std::string_view value);

// The format once value, the attachments setting, is applied to format, what the decode setting gave: "text" in any
// letter case makes a decoded format kDecodedWithFiles. Empty keeps format. Files are read only from a decoded
// message, so "text" with an undecoded format keeps it, with a problem that says so; any other value keeps the
// format with a problem that names it.
DocumentFormatSetting ParseAttachmentsSetting(std::string_view value, DocumentFormat format);

struct ConversationsSetting {
  bool on = false;
  std::string problem;  // as DocumentFormatSetting's
};

// "on" in any letter case turns conversations on; empty or "off" leaves them off, and so does any other value, with
// a problem that names it.
ConversationsSetting ParseConversationsSetting(std::string_view value);
