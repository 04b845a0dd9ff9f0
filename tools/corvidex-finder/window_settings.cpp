/*
 * Writes and reads the window's remembered placement as "name=value" lines joined by CRLF.
 * ParseWindowSettings first gathers every line into a map; when a name repeats, the last line
 * wins. It then checks each number against a range. Columns are all or nothing: one bad width
 * drops the whole list but keeps the rectangle.
 */
#include "window_settings.h"

#include <cstdlib>
#include <map>

namespace corvidex_finder {

namespace {

constexpr int kSmallestSide = 200;
constexpr int kLargestCoordinate = 100000;
constexpr int kLargestColumn = 5000;

// A decimal number, optionally negative, within [low, high].
std::optional<int> ParseInt(const std::string& text, int low, int high) {
  // Seven characters is the longest legal value, "-100000", so the limit also keeps strtol far
  // from overflowing a long. An empty value, which means the name was missing, is refused here.
  if (text.empty() || text.size() > 7) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Requiring end to reach the NUL rejects trailing text such as "12px". strtol does skip leading
  // spaces, so " 12" is accepted.
  if (*end != '\0' || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::string FormatWindowSettings(const WindowSettings& settings) {
  std::string text = "left=" + std::to_string(settings.left) + "\r\ntop=" + std::to_string(settings.top) +
                     "\r\nwidth=" + std::to_string(settings.width) + "\r\nheight=" + std::to_string(settings.height) +
                     "\r\nmaximized=" + (settings.maximized ? "1" : "0") + "\r\ncolumns=";
  for (std::size_t i = 0; i < settings.columnWidths.size(); ++i) {
    text += (i ? "," : "") + std::to_string(settings.columnWidths[i]);
  }
  return text + "\r\n";
}

std::optional<WindowSettings> ParseWindowSettings(const std::string& text) {
  std::map<std::string, std::string> values;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Lines may end in LF or CRLF, so a carriage return left over before the LF is dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    // Lines without '=' are skipped, and unknown names stay unused in the map.
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }

  WindowSettings settings;
  const auto left = ParseInt(values["left"], -kLargestCoordinate, kLargestCoordinate);
  const auto top = ParseInt(values["top"], -kLargestCoordinate, kLargestCoordinate);
  const auto width = ParseInt(values["width"], kSmallestSide, kLargestCoordinate);
  const auto height = ParseInt(values["height"], kSmallestSide, kLargestCoordinate);
  if (!left || !top || !width || !height) return std::nullopt;
  settings.left = *left;
  settings.top = *top;
  settings.width = *width;
  settings.height = *height;
  settings.maximized = values["maximized"] == "1";

  const std::string& columns = values["columns"];
  std::size_t at = 0;
  // For example, "120,80" parses 120 and then 80, and the loop stops when at reaches 7, past the
  // size of 6. A trailing comma yields an empty final piece, which fails ParseInt and clears every
  // width. An absent or empty "columns" value never enters the loop.
  while (!columns.empty() && at <= columns.size()) {
    std::size_t comma = columns.find(',', at);
    if (comma == std::string::npos) comma = columns.size();
    const auto columnWidth = ParseInt(columns.substr(at, comma - at), 0, kLargestColumn);
    if (!columnWidth) {
      settings.columnWidths.clear();
      break;
    }
    settings.columnWidths.push_back(*columnWidth);
    at = comma + 1;
  }
  return settings;
}

}  // namespace corvidex_finder
