// The settings of Corvidex.conf that turn on the plug-in's work outside the menu jobs: quiet updates of the folder
// on screen ("autoindex") and the menu item that opens the search window ("searchmenu").
#pragma once

#include <string>

#include "corvidex_settings.h"

inline constexpr const char* kAutoIndexSettingKey = CorvidexSettingKey(CorvidexSetting::kAutoIndex);
inline constexpr const char* kSearchMenuSettingKey = CorvidexSettingKey(CorvidexSetting::kSearchMenu);

struct AutoIndexSettings {
  bool quietUpdates = false;  // autoindex=on
  bool searchMenu = false;    // searchmenu=on
  std::string problem;        // a value that was not taken, for the diagnostic log; empty when none
};

// "on" (any letter case) turns a setting on; absent, empty or "off" leave it off, as before the settings existed.
// Any other value leaves it off too, and problem names the key and the value.
AutoIndexSettings ParseAutoIndexSettings(const std::string& autoindex, const std::string& searchmenu);
