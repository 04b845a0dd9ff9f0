#include "index/index_path.h"

std::string ResolveIndexPath(const std::string& configPath, const std::string& value) {
  if (value.find(":\\") != std::string::npos) return value;
  const std::string folder = value.empty() ? kDefaultIndexFolder : value;
  const std::size_t lastBackslash = configPath.rfind('\\');
  const std::string libraryFolder = lastBackslash == std::string::npos ? "" : configPath.substr(0, lastBackslash + 1);
  return libraryFolder + folder;
}

namespace {

// The index's path without trailing separators, for the names of what lies beside it.
std::string WithoutTrailingSeparators(std::string path) {
  // A separator after a drive (`D:\`) is the root itself and stays: "D:.recent" would lie elsewhere.
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && path[path.size() - 2] != ':')
    path.pop_back();
  return path;
}

}  // namespace

std::string RecentIndexPath(const std::string& indexPath) { return WithoutTrailingSeparators(indexPath) + ".recent"; }

std::string CheckRecordPath(const std::string& indexPath) { return WithoutTrailingSeparators(indexPath) + ".checked"; }
