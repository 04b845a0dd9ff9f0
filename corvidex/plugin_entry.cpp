// The library's entry point, its initialisation in the client's process, and the two exports the client calls.
#include <windows.h>

#include "autoindex/autoindex_settings.h"
#include "autoindex/quiet_updater.h"
#include "autoindex/search_window_launch.h"
#include "config_file.h"
#include "corvidex_settings.h"
#include "external/reader_settings.h"
#include "index/document_format.h"
#include "log/diagnostic_log.h"
#include "index/index_path.h"
#include "plugin_info.h"
#include "plugin_menu.h"
#include "plugin_module.h"
#include "show_last_error.h"

namespace {

constexpr const char* kDiagnosticLogPath = "J:\\Corvidex.log";

// The settings autoindex and searchmenu, read from the configuration each time they are needed.
AutoIndexSettings ReadAutoIndexSettings() {
  return ParseAutoIndexSettings(g_config.Get(kAutoIndexSettingKey), g_config.Get(kSearchMenuSettingKey));
}

// Runs while the client loads the library. False makes the load fail, after an error box.
bool Initialize() {
  StartDiagnosticLog(kDiagnosticLogPath);  // a machine without that drive simply has no log

  const std::string configPath = ConfigPathForModule(ModuleFilePath(g_module));
  if (!g_config.Load(configPath)) {
    ShowLastError(nullptr);
    return false;
  }
  g_corvidex.SetIndexPath(ResolveIndexPath(configPath, g_config.Get(CorvidexSettingKey(CorvidexSetting::kIndex))));
  const DocumentFormatSetting decode = ParseDecodeSetting(g_config.Get(kDecodeSettingKey));
  if (!decode.problem.empty()) LogDiagnostic(decode.problem);
  const DocumentFormatSetting format = ParseAttachmentsSetting(g_config.Get(kAttachmentsSettingKey), decode.format);
  if (!format.problem.empty()) LogDiagnostic(format.problem);
  g_corvidex.SetDocumentFormat(format.format);
  const ConversationsSetting conversations = ParseConversationsSetting(g_config.Get(kConversationsSettingKey));
  if (!conversations.problem.empty()) LogDiagnostic(conversations.problem);
  g_corvidex.SetConversations(conversations.on);
  if (format.format == DocumentFormat::kDecodedWithFiles) {
    const ExternalReaderSettings readers = ReadExternalReaderSettings(g_config);
    if (!readers.problem.empty()) LogDiagnostic(readers.problem);
  }
  // "reindex=changed": messages whose documents were made from the same text in the same way are not put again.
  // Absent or any other value: every message is put, every time.
  g_corvidex.SetSkipUnchanged(
      lstrcmpiA(g_config.Get(CorvidexSettingKey(CorvidexSetting::kReindex)).c_str(), "changed") == 0);

  if (!g_edmax.Bind()) {
    ShowLastError(nullptr);
    return false;
  }
  HWND mainWindow = nullptr, folderTree = nullptr, unused = nullptr;
  g_edmax.EDA_GetStaticWindows(&mainWindow, &folderTree, &unused, &unused, &unused);
  g_mainWindow = mainWindow;
  g_corvidex.SetFolderTree(folderTree);
  const AutoIndexSettings settings = ReadAutoIndexSettings();
  if (!settings.problem.empty()) LogDiagnostic(settings.problem);
  // Without the full-text library nothing could be stored; the timer is armed with the first event, as the client
  // is then up.
  if (settings.quietUpdates && g_corvidex.IsLibraryLoaded() && mainWindow) g_corvidex.EnableQuietUpdates(mainWindow);
  return true;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Clean-up is the static objects' destruction; only the attach does work here.
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  g_module = module;
  return Initialize() ? TRUE : FALSE;
}

extern "C" __declspec(dllexport) int EDAPI EDH_OnHandleEvent(int /*aindex*/, int hID, int kind, void* data) {
  switch (hID) {
    case kEventPluginInfo:
      if (data) FillPluginInfo(data, PluginIdentity{"Corvidex"});
      if (CQuietUpdater* updates = g_corvidex.QuietUpdates()) updates->Start();
      break;
    case kEventBuildMenu:
      BuildMenu(static_cast<HMENU>(data), kind, ReadAutoIndexSettings().searchMenu);
      break;
  }
  return 0;
}

extern "C" __declspec(dllexport) int EDAPI EDH_OnCmdProc(int /*aindex*/, int nID) {
  bool withSubfolders = false;
  bool index = false;
  switch (nID) {
    case kCommandIndexFolder:
      index = true;
      break;
    case kCommandIndexSubfolders:
      index = true;
      withSubfolders = true;
      break;
    case kCommandPurgeFolder:
      break;
    case kCommandPurgeSubfolders:
      withSubfolders = true;
      break;
    case kCommandOpenSearchWindow:
      if (!ReadAutoIndexSettings().searchMenu) return nID - kCommandIndexFolder;  // no such item: not ours
      OpenSearchWindow(g_module, g_corvidex.IndexPath(), g_mainWindow);
      return 0;
    default:
      return nID - kCommandIndexFolder;  // not ours: no action
  }
  // The menu offers no command without the full-text library; one that arrives all the same is refused before
  // anything could reach the unbound table.
  if (!g_corvidex.IsLibraryLoaded()) return -1;
  return index ? g_progressDlg.LaunchIndexJob(withSubfolders) : g_progressDlg.LaunchPurgeJob(withSubfolders);
}
