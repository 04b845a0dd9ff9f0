/*
 * Turns the raw autoindex and searchmenu values into AutoIndexSettings, adding one problem line
 * for each value that is neither on nor off.
 */
#include "autoindex/autoindex_settings.h"

namespace {

// Compares text with a lowercase word, folding only ASCII capitals in text: "ON" and "On" match
// "on", while "onx" and "o" do not.
bool EqualsIgnoringCase(const std::string& text, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return i == text.size();
}

// Reads one on/off value; a value that is neither adds a line to problem.
bool ReadSwitch(const char* key, const std::string& value, std::string& problem) {
  if (EqualsIgnoringCase(value, "on")) return true;
  // An empty value is off without complaint; a value such as "maybe" adds a line, joined to any
  // earlier one by a newline.
  if (!value.empty() && !EqualsIgnoringCase(value, "off")) {
    if (!problem.empty()) problem += '\n';
    problem += std::string("Corvidex.conf: ") + key + "=" + value + " is neither on nor off; taken as off";
  }
  return false;
}

}  // namespace

AutoIndexSettings ParseAutoIndexSettings(const std::string& autoindex, const std::string& searchmenu) {
  AutoIndexSettings settings;
  settings.quietUpdates = ReadSwitch(kAutoIndexSettingKey, autoindex, settings.problem);
  settings.searchMenu = ReadSwitch(kSearchMenuSettingKey, searchmenu, settings.problem);
  return settings;
}
