// Where the index database lies, from the configuration value "index".
#pragma once

#include <string>

// The default location: a folder of this name beside the library.
inline constexpr const char* kDefaultIndexFolder = "cascket";

// A value containing ":\" anywhere is a path of its own and is used unchanged. Any other value (an empty one
// becoming kDefaultIndexFolder) is appended, with no separator added or removed, to configPath cut after its last
// backslash: the library's own folder.
std::string ResolveIndexPath(const std::string& configPath, const std::string& value);

// The recent-mail database of the quiet updates (Corvidex.conf's autoindex): a small database beside the index,
// whose flush takes milliseconds where the large index's takes seconds, searched together with the index and merged
// into it at a quiet moment or by the next menu job. Its folder is the index's path, trailing separators removed,
// followed by ".recent".
std::string RecentIndexPath(const std::string& indexPath);

// The record of when the messages of each folder were last all read and checked against their documents (a menu
// job's index of the folder, or the quiet updates' sweep for changed messages): a small text file beside the index,
// named as the recent database is but ending in ".checked".
std::string CheckRecordPath(const std::string& indexPath);
