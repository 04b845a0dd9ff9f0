// Which documents of a folder belong to messages the folder no longer has (the purge's rule, for one folder whose
// messages were all listed at once).
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "autoindex/update_batch.h"

// Whether uri names a message directly in folder: "cvdx:" + folder + ":" + a name without ':' or '\'. Letter case
// of the folder is ignored (ASCII), as the library's prefix search and Windows paths ignore it; a message of a
// subfolder ("folder\sub:name") or of a sibling whose name begins like the folder's ("folder2:name") is not one.
bool IsMessageOfFolder(std::string_view uri, std::string_view folderUtf8);

// The message paths (UTF-8) that a folder holds, compared without regard to ASCII letter case, so that a document
// is never taken for gone because its URI was written in other letters than the client's path.
class CPresentMessages {
 public:
  explicit CPresentMessages(const std::vector<std::string>& paths);
  void Add(std::string_view path);
  bool Contains(std::string_view path) const;

 private:
  std::unordered_set<std::string> m_folded;
};

// A store handed to the writer while removals that compare the folder with a listing wait in queue: its messages
// are added to their storedSince, so that new mail stored ahead of such a removal is not taken for a message gone.
void NoteStoredInWaitingRemovals(std::deque<UpdateBatch>& queue, const UpdateBatch& store);
