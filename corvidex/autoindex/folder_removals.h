// Which documents of a folder belong to messages the folder no longer has (the purge's rule, for one folder whose
// messages were all listed at once).
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Whether uri names a message directly in folder: "cvdx:" + folder + ":" + a name without ':' or '\'. Letter case
// of the folder is ignored (ASCII), as the library's prefix search and Windows paths ignore it; a message of a
// subfolder ("folder\sub:name") or of a sibling whose name begins like the folder's ("folder2:name") is not one.
bool IsMessageOfFolder(std::string_view uri, std::string_view folderUtf8);

// The message paths (UTF-8) that a folder holds, compared without regard to ASCII letter case, so that a document
// is never taken for gone because its URI was written in other letters than the client's path.
class CPresentMessages {
 public:
  explicit CPresentMessages(const std::vector<std::string>& paths);
  bool Contains(std::string_view path) const;

 private:
  std::unordered_set<std::string> m_folded;
};
