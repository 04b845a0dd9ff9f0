#include "message_folder.h"

namespace corvidex_finder {

namespace {

constexpr std::string_view kUriScheme = "cvdx:";
constexpr std::string_view kAccountMarker = "Account\\";

// The message path of a URI with every '/' turned into '\', as Pickwire reads it; nothing without the scheme.
std::optional<std::string> MessagePath(std::string_view uri) {
  if (!uri.starts_with(kUriScheme)) return std::nullopt;
  std::string path(uri.substr(kUriScheme.size()));
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

std::optional<std::string> ClientFolderOfUri(std::string_view uri) {
  const std::optional<std::string> path = MessagePath(uri);
  if (!path) return std::nullopt;
  const std::size_t account = path->find(kAccountMarker);
  const std::size_t lastColon = path->rfind(':');
  if (account == std::string::npos || lastColon == std::string::npos) return std::nullopt;
  const std::size_t start = account + kAccountMarker.size();
  if (lastColon <= start) return std::nullopt;
  std::string folder = path->substr(start, lastColon - start);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty()) return std::nullopt;
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  return folder;
}

std::optional<std::string> MessageFileOfUri(std::string_view uri) {
  const std::optional<std::string> path = MessagePath(uri);
  if (!path) return std::nullopt;
  const std::size_t lastColon = path->rfind(':');
  // The colon of a drive letter ("Z:") is not the one that parts folder and message.
  if (lastColon == std::string::npos || lastColon < 2 || lastColon + 1 == path->size()) return std::nullopt;
  std::string folder = path->substr(0, lastColon);
  const std::string name = path->substr(lastColon + 1);
  if (name.find('\\') != std::string::npos) return std::nullopt;
  if (!folder.ends_with('\\')) folder += '\\';
  return folder + name;
}

}  // namespace corvidex_finder
