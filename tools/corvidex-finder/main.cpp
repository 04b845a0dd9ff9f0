// corvidex-finder: the search window of Corvidex's index. It finds the index as corvidex-search does (Corvidex.conf
// beside Corvidex.dll in this program's folder, or --index DIR), shows the hits of the words typed with a preview
// of the passage that matched, and shows a hit in the mail client through Pickwire.
//
//   corvidex-finder [--index DIR]
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "finder_options.h"
#include "finder_window.h"
#include "preview_text.h"
#include "ui_text.h"
#include "wide_text.h"

namespace {

using namespace corvidex_finder;

// --index DIR from the command line, in UTF-8.
std::optional<std::string> IndexArgument() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return std::nullopt;
  std::optional<std::string> index;
  for (int i = 1; i + 1 < count; ++i) {
    if (IsOption(args[i], kIndexOption)) index = WideToUtf8(args[i + 1]);
  }
  LocalFree(args);
  return index;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!LoadRichEdit()) {
    MessageBoxW(nullptr, L"msftedit.dll", UiText(Text::kWindowTitle), MB_ICONERROR);
    return 1;
  }
  CFinderWindow window(IndexArgument());
  if (!window.Create(instance, showCommand)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
