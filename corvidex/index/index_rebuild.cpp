#include "index/index_rebuild.h"

#include <unordered_set>

#include "index/index_files.h"

RebuildFolders RebuildFoldersOf(const std::string& indexPath) {
  std::string base = indexPath;
  while (base.size() > 1 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return RebuildFolders{indexPath, base + ".rebuilding", base + ".rebuilt", base + ".old"};
}

bool RestoreIndexFolder(const RebuildFolders& folders) {
  if (FolderExists(folders.index)) return false;
  if (FolderExists(folders.rebuilt)) {
    if (!RenameFolder(folders.rebuilt, folders.index)) return false;
    RemoveFolderTree(folders.old);
    return true;
  }
  return FolderExists(folders.old) && RenameFolder(folders.old, folders.index);
}

bool RemoveRebuildLeftovers(const RebuildFolders& folders) {
  RemoveFolderTree(folders.rebuilding);
  RemoveFolderTree(folders.old);
  return FolderExists(folders.rebuilt);
}

bool SwapInRebuiltIndex(const RebuildFolders& folders) {
  if (!FolderExists(folders.rebuilt)) return false;
  RemoveFolderTree(folders.old);
  if (!RenameFolder(folders.index, folders.old)) return false;
  if (!RenameFolder(folders.rebuilt, folders.index)) {
    // The old index goes back where it was; the new one waits for the next job.
    RenameFolder(folders.old, folders.index);
    return false;
  }
  RemoveFolderTree(folders.old);
  return true;
}

namespace {

CopyOutcome Fail(CopyOutcome outcome, int errorCode, bool target) {
  outcome.result = CopyOutcome::Result::kFailed;
  outcome.errorCode = errorCode;
  outcome.targetFailed = target;
  return outcome;
}

}  // namespace

CopyOutcome CopyIntoRebuiltIndex(CEstraierDb& source, const RebuildFolders& folders,
                                 const std::function<bool(unsigned copied, std::size_t draftBytes)>& keepGoing) {
  CopyOutcome outcome;
  RemoveFolderTree(folders.rebuilding);
  RemoveFolderTree(folders.rebuilt);
  CEstraierDb target(source.Loader());
  target.KeepConversationLinks(source.KeepsConversationLinks(), source.ConversationLinkStore());
  if (!target.Open(folders.rebuilding.c_str())) return Fail(outcome, target.LastErrorCode(), true);
  // Whatever ends the copy before it is complete removes the new database with it.
  auto discard = [&](CopyOutcome ended) {
    target.Close();
    RemoveFolderTree(folders.rebuilding);
    return ended;
  };
  if (!source.BeginIteration()) return discard(Fail(outcome, source.ErrorCode(), false));
  std::unordered_set<int> copiedIds;
  for (int id = source.NextDocumentId(); id != 0; id = source.NextDocumentId()) {
    if (id < 0) return discard(Fail(outcome, source.ErrorCode(), false));
    // A URI that a write cut short left mapped to the id of another message's document (the library gave the id
    // anew after a repair) leads to a document copied under its own URI already, or to come.
    const std::string uri = source.UriOfDocument(id);
    if (!uri.empty() && (source.IdOfUri(uri.c_str()) != id || !copiedIds.insert(id).second)) {
      ++outcome.unsound;
      continue;
    }
    const std::string draft = source.DocumentDraft(id);
    if (draft.empty()) {
      // A stuck URI's id, or a document the library lost: only a missing document is left behind.
      const int errorCode = source.ErrorCode();
      if (errorCode != kEstErrorNoItem) return discard(Fail(outcome, errorCode, false));
      ++outcome.unsound;
      continue;
    }
    if (target.PutDraft(draft) != CEstraierDb::PutResult::kStored) {
      return discard(Fail(outcome, target.LastPutErrorCode(), true));
    }
    ++outcome.copied;
    if (!keepGoing(outcome.copied, draft.size())) {
      outcome.result = CopyOutcome::Result::kStopped;
      return discard(outcome);
    }
  }
  if (!target.Flush() || target.IsFatal()) return discard(Fail(outcome, target.ErrorCode(), true));
  if (!target.Close()) return discard(Fail(outcome, target.LastErrorCode(), true));
  if (!RenameFolder(folders.rebuilding, folders.rebuilt)) return discard(Fail(outcome, kEstErrorIo, true));
  outcome.result = CopyOutcome::Result::kComplete;
  return outcome;
}
