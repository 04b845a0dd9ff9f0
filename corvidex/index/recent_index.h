// Moving the recent-mail database of the quiet updates (RecentIndexPath) into the index, and removing it after.
// New mail goes to that small database because the large index's flush holds readers off for seconds; its
// documents are merged into the index at a quiet moment or by the next menu job, in two steps so that nothing is
// lost: the merge into the open index, then, once the index's close has made it lasting, the discard.
#pragma once

#include <string>

#include "index/estraier_db.h"

struct RecentMergeOutcome {
  bool ok = true;
  int errorCode = 0;        // the library's, when not ok
  int documents = 0;        // documents of the recent database merged
  bool discardDue = false;  // the recent database exists: DiscardRecentIndex once the index is closed
  bool recentLost = false;  // it was damaged past repair and was removed unread (logged)
};

// index: the index, open as a writer. Reads the recent database beside indexPath (a reader that does not wait;
// repaired once when a killed writer left it damaged), removes the index's documents of its URIs (the recent ones
// are newer, and the library is not relied on to replace them), and merges it (est_db_merge). Nothing is done
// when it does not exist or holds nothing. Fails with the library's error code when the recent database is held by
// a writer, or the index fails.
RecentMergeOutcome MergeRecentIndex(CEstraierDb& index, const std::string& indexPath);

// Removes the recent database once its documents are in the index for good (the index was closed without error
// after the merge). Its folder is renamed away and removed; a reader that holds it makes the rename fail, so it is
// tried again up to `attempts` times with `pauseMilliseconds` between (on Windows), and then its documents are
// removed through the library instead. False when neither could be done: it is merged again next time, which
// changes nothing but brings back documents that a purge removed from the index since (logged).
bool DiscardRecentIndex(const CModuleLoader& loader, const std::string& indexPath, int attempts = 1,
                        unsigned pauseMilliseconds = 0);
