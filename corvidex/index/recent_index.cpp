/*
 * Folds the recent database into the open index and later deletes it. MergeRecentIndex opens it as
 * a reader (OpenRecentReader repairs it once when damaged), copies its URIs with DocumentUris and
 * lets that reader go before touching the index. It then removes the index's documents of those
 * URIs and merges the folder. DiscardRecentIndex, called only after the index closed cleanly,
 * renames the folder aside and deletes it, retrying while a reader holds it, and falls back to
 * EmptyThroughLibrary.
 */
#include "index/recent_index.h"

#include <vector>

#include "index/index_files.h"
#include "index/index_open_failure.h"
#include "index/index_path.h"
#include "log/diagnostic_log.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Opens the recent database as a reader, repairing it once when a killed writer left it damaged.
bool OpenRecentReader(CEstraierDb& recent, const std::string& path) {
  if (recent.OpenReader(path.c_str())) return true;
  // Only a damaged database is repaired; a busy or other error returns at once and stays in
  // LastErrorCode for the caller.
  if (ClassifyOpenError(recent.LastErrorCode()) != IndexOpenFailure::kDamaged) return false;
  return recent.Repair(path.c_str()) && recent.OpenReader(path.c_str());
}

// Copies every document's URI; an iteration that cannot begin gives an empty list, and each
// library string is freed after the copy.
std::vector<std::string> DocumentUris(CEstraierDb& db) {
  std::vector<std::string> uris;
  if (!db.BeginIteration()) return uris;
  for (int id; (id = db.NextDocumentId()) > 0;) {
    if (char* uri = db.GetDocUri(id)) {
      uris.emplace_back(uri);
      db.FreeMemory(uri);
    }
  }
  return uris;
}

// Removes every document through the library: what is left when a reader keeps the folder from being removed.
bool EmptyThroughLibrary(const CModuleLoader& loader, const std::string& path) {
  CEstraierDb recent(loader);
  if (!recent.IsLoaded() || !recent.Open(path.c_str())) return false;
  std::vector<int> ids;
  if (recent.BeginIteration())
    for (int id; (id = recent.NextDocumentId()) > 0;) ids.push_back(id);
  for (const int id : ids) recent.RemoveDoc(id);
  // Success needs both no documents left and a clean close; RemoveDoc's own results are not
  // checked.
  const bool empty = recent.GetDocNum() == 0;
  return recent.Close() && empty;
}

void Pause(unsigned milliseconds) {
#if defined(_WIN32)
  if (milliseconds > 0) Sleep(milliseconds);
#else
  static_cast<void>(milliseconds);
#endif
}

}  // namespace

RecentMergeOutcome MergeRecentIndex(CEstraierDb& index, const std::string& indexPath) {
  RecentMergeOutcome outcome;
  const std::string path = RecentIndexPath(indexPath);
  if (!FolderExists(path)) return outcome;
  // Set once the folder exists, so even an empty recent database is discarded; only its removal
  // unread clears it.
  outcome.discardDue = true;
  std::vector<std::string> uris;
  {
    // The reader lives only in this block, ending before the index merges the folder.
    CEstraierDb recent(index.Loader());
    if (!recent.IsLoaded()) {
      outcome.ok = false;
      outcome.errorCode = kEstErrorMisc;
      return outcome;
    }
    if (!OpenRecentReader(recent, path)) {
      const int errorCode = recent.LastErrorCode();
      if (ClassifyOpenError(errorCode) == IndexOpenFailure::kBusy) {
        outcome.ok = false;
        outcome.errorCode = errorCode;
        return outcome;
      }
      // Past repair: its mail is stored again when its folders are next visited or indexed.
      LogDiagnostic("the recent-mail database could not be read and is removed: " + path + " (error " +
                    std::to_string(errorCode) + ")");
      RemoveFolderTree(path);
      outcome.recentLost = true;
      outcome.discardDue = false;
      return outcome;
    }
    uris = DocumentUris(recent);
  }
  if (uris.empty()) return outcome;
  for (const std::string& uri : uris) {
    if (const int id = index.IdOfUri(uri.c_str())) index.RemoveDoc(id);
  }
  if (!index.Merge(path.c_str())) {
    outcome.ok = false;
    outcome.errorCode = index.ErrorCode();
    if (outcome.errorCode == kEstErrorNone) outcome.errorCode = kEstErrorMisc;
    return outcome;
  }
  if (index.FilesLinksInTable()) {
    for (const std::string& uri : uris) index.FileLinksOf(index.IdOfUri(uri.c_str()));
  }
  outcome.documents = static_cast<int>(uris.size());
  return outcome;
}

bool DiscardRecentIndex(const CModuleLoader& loader, const std::string& indexPath, int attempts,
                        unsigned pauseMilliseconds) {
  const std::string path = RecentIndexPath(indexPath);
  const std::string away = path + ".merged";
  RemoveFolderTree(away);  // left by an earlier discard that was cut short
  // With attempts of 0 or less no rename is tried and the library fallback runs at once.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (!FolderExists(path)) return true;
    if (RenameFolder(path, away)) {
      if (!RemoveFolderTree(away)) LogDiagnostic("a merged recent-mail database is left to remove later: " + away);
      return true;
    }
    // No pause follows the last failed attempt.
    if (attempt + 1 < attempts) Pause(pauseMilliseconds);
  }
  if (EmptyThroughLibrary(loader, path)) return true;
  LogDiagnostic("the merged recent-mail database could not be removed: " + path);
  return false;
}
