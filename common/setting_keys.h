// The keys of a plug-in's configuration file: each plug-in lists the settings it reads in one table, and its code
// reads a setting by the table's entry (KeyOf), so that the table is the whole list of what the file may hold.
// README.md's tables of settings are checked against these tables (tests/native/docs).
#pragma once

#include <cstddef>

template <class Setting>
struct SettingKey {
  Setting setting;
  const char* key;        // as the file names it (letter case is ignored when it is read)
  bool isPrefix = false;  // the key begins keys that the user completes, such as "converter." and an extension
};

// The key of setting in table. A setting missing from the table does not compile where its key is a constant.
template <class Setting, std::size_t N>
constexpr const char* KeyOf(const SettingKey<Setting> (&table)[N], Setting setting) {
  for (const SettingKey<Setting>& entry : table) {
    if (entry.setting == setting) return entry.key;
  }
  throw "the setting is missing from its table of keys";
}
