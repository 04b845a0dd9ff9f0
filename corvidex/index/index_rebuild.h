// Making the index anew from its own sound documents, for what the full-text library cannot heal (a URI stuck by a
// write that a full disk cut short). The new database is written in a folder beside the index and takes the
// index's place only once complete, in steps that leave, at every point where a process may die, either the old
// index or the complete new one where the index belongs (or, for the instant between two renames, neither, with
// both beside it):
//   1. the documents are copied into "<index>.rebuilding", which the next job removes when it finds it;
//   2. the complete database is renamed "<index>.rebuilt";
//   3. the index is renamed "<index>.old", and "<index>.rebuilt" becomes the index;
//   4. "<index>.old" is removed.
// The search programs open only the index itself, so none of them ever sees a database half copied.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "index/estraier_db.h"

struct RebuildFolders {
  std::string index;       // the index path as configured
  std::string rebuilding;  // step 1: the documents being copied
  std::string rebuilt;     // step 2: complete, waiting to take the index's place
  std::string old;         // step 3: the index it replaced, to be removed
};
// The folders of a rebuild of the index at indexPath (trailing separators are not part of the name).
RebuildFolders RebuildFoldersOf(const std::string& indexPath);

// Before the index is opened, puts back an index that a process dying between the renames of step 3 left missing:
// the complete new one when it is there, else the old one. True when it did.
bool RestoreIndexFolder(const RebuildFolders& folders);
// Once the index is open and its lock held (no rebuild is under way), removes what dead rebuilds left: a database
// half copied and a replaced index. True when a complete new database is left to take the index's place (the
// caller closes the index and calls SwapInRebuiltIndex).
bool RemoveRebuildLeftovers(const RebuildFolders& folders);
// Steps 3 and 4, with the index closed. False when the index could not be renamed (another program has it open):
// the index is then as it was and "<index>.rebuilt" waits for the next job.
bool SwapInRebuiltIndex(const RebuildFolders& folders);

// What a copy of the documents came to.
struct CopyOutcome {
  enum class Result {
    kComplete,  // every sound document was copied and the new database closed without error
    kStopped,   // keepGoing said stop (the user's abort, a volume nearly full)
    kFailed,    // the old database could not be read, or the new one could not be written
  };
  Result result = Result::kFailed;
  unsigned copied = 0;
  unsigned unsound = 0;       // URIs that lead to no document, or to one that is another URI's (left behind)
  int errorCode = 0;          // the library's error of a failure
  bool targetFailed = false;  // the failure was the new database's
};

// Copies every document of source (open, as a reader) as it is into a new database at folders.rebuilding (removed
// first if a dead rebuild left it), then closes that and renames it to folders.rebuilt. The documents come in the
// library's walk, by URI, and take new ids in that order: nothing here or in the searches depends on ids keeping
// their order (searches order by score or date, and no caller keeps an id across a rebuild). keepGoing(copied,
// draftBytes) is asked after each document (draftBytes: the size of what was copied); when it returns false the
// copy stops and the folder is removed. So is it on a failure; source is left open either way.
CopyOutcome CopyIntoRebuiltIndex(CEstraierDb& source, const RebuildFolders& folders,
                                 const std::function<bool(unsigned copied, std::size_t draftBytes)>& keepGoing);
