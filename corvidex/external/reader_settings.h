// The settings of Corvidex.conf for attachments that no built-in reader knows: whether the document filters of the
// user's system are used, a converter program per file extension, and the limits of the helper process that runs
// either of them. Nothing here needs Windows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "corvidex_settings.h"

inline constexpr const char* kAttachmentFiltersSettingKey = CorvidexSettingKey(CorvidexSetting::kAttachmentFilters);
inline constexpr const char* kAttachmentTimeLimitSettingKey = CorvidexSettingKey(CorvidexSetting::kAttachmentTimeLimit);
inline constexpr const char* kAttachmentMemoryLimitSettingKey =
    CorvidexSettingKey(CorvidexSetting::kAttachmentMemoryLimit);
inline constexpr const char* kConverterSettingPrefix = CorvidexSettingKey(CorvidexSetting::kConverter);

struct ExternalReaderSettings {
  static constexpr unsigned kDefaultTimeLimitSeconds = 30;
  static constexpr unsigned kMinTimeLimitSeconds = 1;
  static constexpr unsigned kMaxTimeLimitSeconds = 600;
  static constexpr unsigned kDefaultMemoryLimitMiB = 256;
  static constexpr unsigned kMinMemoryLimitMiB = 16;
  // The helper is a 32-bit process: it can never use more.
  static constexpr unsigned kMaxMemoryLimitMiB = 2048;

  bool filters = true;  // attachmentfilters: on unless "off"
  unsigned timeLimitSeconds = kDefaultTimeLimitSeconds;
  std::uint64_t memoryLimitBytes = std::uint64_t{kDefaultMemoryLimitMiB} << 20;
  // converter.<extension>=<command line>: by extension in lower case, without its dot; the command holds "%1" where
  // the attachment's path goes.
  std::map<std::string, std::string> converters;
  std::string problem;  // values that were not taken, one line each, for the diagnostic log; empty when none
};

// Reads the three values as Corvidex.conf holds them (empty when absent) and every setting whose key begins with
// "converter." (key and value as written). A value that cannot be taken leaves that setting at its default (a
// converter: none for its extension) and adds a line to problem naming the key and the value.
ExternalReaderSettings ParseExternalReaderSettings(const std::string& filters, const std::string& timeLimit,
                                                   const std::string& memoryLimit,
                                                   const std::vector<std::pair<std::string, std::string>>& converters);

class CConfigFile;
// The same, read from Corvidex.conf as loaded.
ExternalReaderSettings ReadExternalReaderSettings(const CConfigFile& config);

// The extension of fileName as the settings and the helper name it: the part after the last dot, in lower case;
// empty when there is none or it is not 1 to 16 ASCII letters and digits (such a file is read by nothing outside).
std::string AttachmentExtension(const std::string& fileName);
// The extension by which an attachment's reader is chosen: its file name's, else that of the kinds that mail
// programs send without a name as their content type says (PDF, the older Office formats, RTF); empty when neither
// tells.
std::string AttachmentReaderExtension(const std::string& fileName, const std::string& contentType);
