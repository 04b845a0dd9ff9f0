// What the window remembers between runs: where it stood, how large it was and how wide the list's columns were.
// Kept as a small text file of "name=value" lines (finder.ini beside the program, or in the user's profile).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvidex_finder {

struct WindowSettings {
  int left = 0, top = 0, width = 0, height = 0;  // the restored window's rectangle, screen pixels
  bool maximized = false;
  std::vector<int> columnWidths;  // pixels, in column order
};

// The text of a settings file.
std::string FormatWindowSettings(const WindowSettings& settings);

// Reads the text of a settings file. Nothing when the rectangle is missing, malformed or too small to use
// (then the window takes its default place); unknown lines are ignored, and column widths are kept only when every
// one of them is a sensible number.
std::optional<WindowSettings> ParseWindowSettings(const std::string& text);

}  // namespace corvidex_finder
