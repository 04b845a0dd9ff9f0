/*
 * Finds the index directory by reading the configuration of Corvidex.dll in this program's folder
 * and resolving its index setting.
 */
#include "index_location.h"

#include <windows.h>

#include "config_file.h"
#include "corvidex_settings.h"
#include "index/index_path.h"

namespace corvidex_search {

namespace {
constexpr const char* kPluginFileName = "Corvidex.dll";
}

IndexLocation LocateIndex() {
  IndexLocation location;
  const std::string programPath = ModuleFilePath(nullptr);
  const std::size_t lastBackslash = programPath.rfind('\\');
  // Without a folder in the program path, both paths stay empty.
  if (lastBackslash == std::string::npos) return location;
  const std::string pluginPath = programPath.substr(0, lastBackslash + 1) + kPluginFileName;
  location.configPath = ConfigPathForModule(pluginPath);

  CConfigFile config;
  // configPath is kept even when loading fails, so a caller can name the file.
  if (!config.Load(location.configPath)) return location;
  location.path = ResolveIndexPath(location.configPath, config.Get(CorvidexSettingKey(CorvidexSetting::kIndex)));
  return location;
}

}  // namespace corvidex_search
