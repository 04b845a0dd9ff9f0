// The window's place, size and column widths, kept from one run to the next in the user's settings file.
#include "finder_window.h"

#include <commctrl.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "finder_window_parts.h"
#include "window_settings.h"

namespace corvidex_finder {

namespace {

// The settings file: corvidex-finder.ini in "Corvidex" of the user's application data folder.
std::wstring SettingsPath() {
  wchar_t folder[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    return {};
  }
  std::wstring path = std::wstring(folder) + L"\\Corvidex";
  CreateDirectoryW(path.c_str(), nullptr);
  return path + L"\\corvidex-finder.ini";
}

}  // namespace

bool CFinderWindow::LoadSettings() {
  const std::wstring path = SettingsPath();
  if (path.empty()) return false;
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  const std::optional<WindowSettings> settings = ParseWindowSettings(text.str());
  if (!settings) return false;
  RECT rect{settings->left, settings->top, settings->left + settings->width, settings->top + settings->height};
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL)) {  // not on a screen that is gone
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(m_window, &placement);
    placement.rcNormalPosition = rect;
    placement.showCmd = SW_HIDE;  // shown by Create
    placement.flags = 0;
    SetWindowPlacement(m_window, &placement);
  }
  std::vector<int> widths = settings->columnWidths;
  // Saved before the column of conversation sizes existed: the widths of the others, in their order.
  if (widths.size() + 1 == kColumnCount) {
    widths.insert(widths.begin() + kColumnConversationSize, kDefaultColumnWidths[kColumnConversationSize]);
  }
  if (widths.size() == kColumnCount) {
    for (int i = 0; i < kColumnCount; ++i) {
      ListView_SetColumnWidth(m_controls.hitList, i, widths[static_cast<std::size_t>(i)]);
    }
  }
  return settings->maximized;
}

void CFinderWindow::SaveSettings() const {
  const std::wstring path = SettingsPath();
  if (path.empty()) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(m_window, &placement)) return;
  WindowSettings settings;
  settings.left = placement.rcNormalPosition.left;
  settings.top = placement.rcNormalPosition.top;
  settings.width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
  settings.height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  settings.maximized = placement.showCmd == SW_SHOWMAXIMIZED;
  for (int i = 0; i < kColumnCount; ++i) {
    settings.columnWidths.push_back(ListView_GetColumnWidth(m_controls.hitList, i));
  }
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  file << FormatWindowSettings(settings);
}

}  // namespace corvidex_finder
