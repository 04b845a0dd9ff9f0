/*
 * Turns the raw strings of the attachment settings into ExternalReaderSettings, falling back to
 * the default of each value it cannot take and recording why in one problem text, and picks the
 * extension by which an attachment's reader is chosen. Parsing needs only strings;
 * ReadExternalReaderSettings fetches them from the loaded configuration.
 */
#include "external/reader_settings.h"

#include <charconv>

#include "config_file.h"

namespace {

// ASCII letters only; other bytes, including those of UTF-8, stay as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is lowered, so word must be written in lower case; the whole text must match: OFF
// matches off, offline does not.
bool EqualsIgnoringCase(const std::string& text, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size() || Lower(text[i]) != word[i]) return false;
  }
  return i == text.size();
}

void AddProblem(std::string& problem, const std::string& line) {
  if (!problem.empty()) problem += '\n';
  problem += "Corvidex.conf: " + line;
}

// A whole number within [low, high]; anything else (a sign, a unit, spaces inside, out of range) is refused.
bool ReadNumber(const std::string& value, unsigned low, unsigned high, unsigned& number) {
  unsigned parsed = 0;
  const auto end = value.data() + value.size();
  const auto [at, error] = std::from_chars(value.data(), end, parsed);
  // from_chars takes no sign or leading blank, and at != end refuses a trailing unit such as 30s;
  // a value too large for unsigned gives an error rather than wrapping.
  if (value.empty() || error != std::errc() || at != end || parsed < low || parsed > high) return false;
  number = parsed;
  return true;
}

bool IsExtensionCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string LowerExtension(const std::string& text) {
  // Empty, over 16 characters or any byte outside ASCII letters and digits gives empty: PDF
  // becomes pdf, t-x is refused.
  if (text.empty() || text.size() > 16) return {};
  std::string lower;
  for (const char c : text) {
    if (!IsExtensionCharacter(Lower(c))) return {};
    lower.push_back(Lower(c));
  }
  return lower;
}

}  // namespace

std::string AttachmentExtension(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  // A trailing dot leaves an empty part, which LowerExtension refuses as well; for report.tar.gz
  // the extension is gz.
  if (dot == std::string::npos) return {};
  return LowerExtension(fileName.substr(dot + 1));
}

std::string AttachmentReaderExtension(const std::string& fileName, const std::string& contentType) {
  if (std::string extension = AttachmentExtension(fileName); !extension.empty()) return extension;
  static const std::pair<const char*, const char*> kTypes[] = {
      {"application/pdf", "pdf"},          {"application/msword", "doc"},
      {"application/vnd.ms-excel", "xls"}, {"application/vnd.ms-powerpoint", "ppt"},
      {"application/rtf", "rtf"},          {"text/rtf", "rtf"},
  };
  std::string type;
  for (const char c : contentType) {
    // Leading blanks are skipped and parameters after ';' are dropped, so " Application/PDF;
    // name=a" reads as application/pdf and gives pdf.
    if ((c == ' ' || c == '\t') && type.empty()) continue;
    if (c == ';' || c == ' ' || c == '\t') break;
    type.push_back(Lower(c));
  }
  for (const auto& [name, extension] : kTypes) {
    if (type == name) return extension;
  }
  return {};
}

ExternalReaderSettings ParseExternalReaderSettings(const std::string& filters, const std::string& timeLimit,
                                                   const std::string& memoryLimit,
                                                   const std::vector<std::pair<std::string, std::string>>& converters) {
  ExternalReaderSettings settings;
  if (EqualsIgnoringCase(filters, "off")) {
    settings.filters = false;
  } else if (!filters.empty() && !EqualsIgnoringCase(filters, "on")) {
    AddProblem(settings.problem,
               std::string(kAttachmentFiltersSettingKey) + "=" + filters + " is neither on nor off; taken as on");
  }

  // ReadNumber writes only on success, so a refused value leaves the default of 30.
  if (!timeLimit.empty() && !ReadNumber(timeLimit, ExternalReaderSettings::kMinTimeLimitSeconds,
                                        ExternalReaderSettings::kMaxTimeLimitSeconds, settings.timeLimitSeconds)) {
    AddProblem(settings.problem, std::string(kAttachmentTimeLimitSettingKey) + "=" + timeLimit +
                                     " is not a number of seconds from 1 to 600; taken as 30");
  }

  unsigned mebibytes = ExternalReaderSettings::kDefaultMemoryLimitMiB;
  if (!memoryLimit.empty() && !ReadNumber(memoryLimit, ExternalReaderSettings::kMinMemoryLimitMiB,
                                          ExternalReaderSettings::kMaxMemoryLimitMiB, mebibytes)) {
    AddProblem(settings.problem, std::string(kAttachmentMemoryLimitSettingKey) + "=" + memoryLimit +
                                     " is not a number of MiB from 16 to 2048; taken as 256");
  }
  // MiB to bytes: 256 gives 268435456, and the largest, 2048, gives 2147483648.
  settings.memoryLimitBytes = std::uint64_t{mebibytes} << 20;

  const std::string prefix = kConverterSettingPrefix;
  for (const auto& [key, command] : converters) {
    // The key's start is lowered before it is compared with the prefix; other keys are skipped
    // silently.
    if (key.size() < prefix.size() || !EqualsIgnoringCase(key.substr(0, prefix.size()), kConverterSettingPrefix)) {
      continue;
    }
    const std::string extension = LowerExtension(key.substr(prefix.size()));
    // A bad extension is reported even when the command is empty.
    if (extension.empty()) {
      AddProblem(settings.problem, key + " does not name an extension of 1 to 16 letters and digits; ignored");
    } else if (command.empty()) {
      continue;  // an empty value names no converter, as an absent one
    } else if (command.find("%1") == std::string::npos) {
      AddProblem(settings.problem, key + "=" + command + " has no %1 for the attachment's path; ignored");
    } else {
      settings.converters.emplace(extension, command);  // keys differing in case only: the first wins
    }
  }
  return settings;
}

ExternalReaderSettings ReadExternalReaderSettings(const CConfigFile& config) {
  return ParseExternalReaderSettings(
      config.Get(kAttachmentFiltersSettingKey), config.Get(kAttachmentTimeLimitSettingKey),
      config.Get(kAttachmentMemoryLimitSettingKey), config.WithPrefix(kConverterSettingPrefix));
}
