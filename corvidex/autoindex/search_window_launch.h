// The menu item "メール検索(&F)...": the search window corvidex-finder.exe beside the plug-in, on the plug-in's index.
#pragma once

#include <windows.h>

#include <string>

// Brings an open search window to the front (restored if it was minimized); when none is open, starts
// corvidex-finder.exe from the folder of module with "--index <indexPath>" (system code page) and waits until
// its window is up (at most a few seconds), so that a second click finds it instead of starting another. A program
// that cannot be started is reported in a box owned by owner. True when a window was shown or started.
bool OpenSearchWindow(HMODULE module, const std::string& indexPath, HWND owner);
