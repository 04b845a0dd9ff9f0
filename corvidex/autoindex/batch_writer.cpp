#include "autoindex/batch_writer.h"

#include <utility>

#include "autoindex/folder_removals.h"
#include "index/index_census.h"
#include "index/index_files.h"
#include "index/index_open_failure.h"
#include "index/index_path.h"
#include "index/message_indexer.h"
#include "index/recent_index.h"

namespace {
constexpr const char* kUriScheme = "cvdx:";
// A merged recent database that a search holds for a moment is tried again this often before it is emptied
// through the library instead.
constexpr int kDiscardAttempts = 20;
constexpr unsigned kDiscardPauseMilliseconds = 50;
// The longest the recent database stays held while a pass goes on: a reader's search waits at most about this long
// (the search window retries by itself).
constexpr auto kRecentHoldLimit = std::chrono::milliseconds(1000);
}  // namespace

CBatchWriter::CBatchWriter(CEstraierDb& recent, CEstraierDb& index, std::string indexPath, bool skipUnchanged,
                           DocumentFormat format, Utf8Text utf8Text, BusyWait busyWait)
    : m_recent(recent),
      m_index(index),
      m_indexPath(std::move(indexPath)),
      m_recentPath(RecentIndexPath(m_indexPath)),
      m_skipUnchanged(skipUnchanged),
      m_format(format),
      m_utf8Text(std::move(utf8Text)),
      m_busyWait(std::move(busyWait)) {}

CBatchWriter::~CBatchWriter() { Close(); }

bool CBatchWriter::CloseRecent() {
  if (!m_recent.IsOpen()) return true;
  m_recentDocuments = m_recent.GetDocNum();
  m_recentChanged = false;
  return m_recent.Close();
}

bool CBatchWriter::Close() {
  bool ok = CloseRecent();
  if (m_index.IsOpen()) ok = m_index.Close() && ok;
  return ok;
}

void CBatchWriter::Fail(Outcome& outcome, Fault fault, int errorCode) {
  outcome.fault = fault;
  outcome.errorCode = errorCode;
}

bool CBatchWriter::OpenWaiting(CEstraierDb& db, const std::string& path, bool writer, Outcome& outcome) {
  const char* const name = path.c_str();
  const auto open = [&] { return writer ? db.Open(name) : db.OpenReader(name); };
  if (open()) return true;
  int errorCode = db.LastErrorCode();
  IndexOpenFailure failure = ClassifyOpenError(errorCode);
  // Readers hold a database only while they search: this thread may wait for them, the client's never does.
  while (failure == IndexOpenFailure::kBusy && m_busyWait && m_busyWait()) {
    if (open()) return true;
    errorCode = db.LastErrorCode();
    failure = ClassifyOpenError(errorCode);
  }
  // A job that was killed leaves a database unusable for everyone until it is repaired; what it flushed stays.
  if (failure == IndexOpenFailure::kDamaged) {
    if (db.Repair(name) && open()) {
      // What the library may count wrongly after a repair is for the next job's census.
      if (&db == &m_index) MakeEmptyFile(UncleanMarkOf(m_indexPath));
      return true;
    }
    errorCode = db.LastErrorCode();
    failure = ClassifyOpenError(errorCode);
  }
  Fail(outcome,
       failure == IndexOpenFailure::kBusy      ? Fault::kBusy
       : failure == IndexOpenFailure::kDamaged ? Fault::kDamaged
                                               : Fault::kFailed,
       errorCode);
  return false;
}

bool CBatchWriter::OpenForUpdate(Outcome& outcome) {
  if (!m_recent.IsOpen()) {
    if (!OpenWaiting(m_recent, m_recentPath, true, outcome)) return false;
    m_recentOpenedAt = std::chrono::steady_clock::now();
  }
  // Without an index yet (no job ran), everything is new and goes to the recent database.
  return m_index.IsOpen() || !FolderExists(m_indexPath) || OpenWaiting(m_index, m_indexPath, false, outcome);
}

CBatchWriter::Outcome CBatchWriter::Write(const UpdateBatch& batch) {
  Outcome outcome;
  if (batch.pass != 0 && batch.pass == m_failedPass) {
    if (batch.closeAfter) Close();
    return outcome;
  }
  if (batch.merge) {
    Merge(outcome);
    return outcome;
  }
  if (!batch.messages.empty() || batch.complete || batch.listing) {
    if (!OpenForUpdate(outcome)) {
      m_failedPass = batch.pass;
      Close();
      return outcome;
    }
    StoreMessages(batch, outcome);
    // A listing only looks up its paths: the documents of gone messages are found (a read of every document of
    // the folder) once, at the end of the pass.
    if (outcome.fault == Fault::kNone && batch.complete && !batch.listing) RemoveGone(batch, outcome);
    if (outcome.fault == Fault::kNone && batch.listing) FindUnstamped(batch, outcome);
  }
  if (outcome.fault == Fault::kNone && !m_indexRemovals.empty() && (batch.closeAfter || batch.complete))
    RemoveFromIndex(outcome);
  if (outcome.fault != Fault::kNone) {
    m_failedPass = batch.pass;
    m_indexRemovals.clear();  // the pass that starts over finds them again
    Close();                  // what was stored before the failure is kept where the library can keep it
    return outcome;
  }
  if (batch.closeAfter && !Close()) {
    const int recentError = m_recent.LastErrorCode();
    Fail(outcome, Fault::kFailed, recentError != 0 ? recentError : m_index.LastErrorCode());
  } else if (!batch.closeAfter && m_recent.IsOpen() &&
             (!m_recentChanged || std::chrono::steady_clock::now() - m_recentOpenedAt >= kRecentHoldLimit) &&
             !CloseRecent()) {
    m_failedPass = batch.pass;
    Fail(outcome, Fault::kFailed, m_recent.LastErrorCode());
    Close();
  }
  return outcome;
}

void CBatchWriter::StoreMessages(const UpdateBatch& batch, Outcome& outcome) {
  CMessageIndexer indexer(m_recent, m_skipUnchanged, m_format);
  indexer.SetExternalReader(m_externalReader);
  for (const QueuedMessage& message : batch.messages) {
    const char* const path = message.utf8Path.c_str();
    const std::string_view raw(message.rawText);
    // Current in the index already: nothing to store (a newer one in the recent database is checked by the
    // indexer itself).
    if (m_skipUnchanged && m_index.IsOpen() && !m_recent.HasMessage(path) &&
        m_index.StoredSourceStamp(path) == indexer.Stamp(raw))
      continue;
    switch (indexer.Index(path, raw, [&] { return m_utf8Text(raw); })) {
      case CMessageIndexer::Outcome::kStored:
        ++outcome.stored;
        m_recentChanged = true;
        break;
      case CMessageIndexer::Outcome::kRemoved:
      case CMessageIndexer::Outcome::kRefused:
        m_recentChanged = true;
        // It makes no document now: one made from an older text may not stay in the index either.
        if (m_index.HasMessage(path)) m_indexRemovals.push_back(kUriScheme + message.utf8Path);
        ++outcome.removed;
        break;
      case CMessageIndexer::Outcome::kFailed: {
        int errorCode = m_recent.ErrorCode();
        if (errorCode == 0) errorCode = m_recent.LastErrorCode();
        Fail(outcome, Fault::kFailed, errorCode);
        return;
      }
      default:
        break;
    }
  }
}

void CBatchWriter::FindUnstamped(const UpdateBatch& batch, Outcome& outcome) {
  // Only whether a document exists, one lookup of its URI each: a new message has none. One made otherwise (an
  // older format, a changed text) is found by the pass over every text that follows.
  for (std::size_t i = 0; i < batch.presentPaths.size(); ++i) {
    const char* const path = batch.presentPaths[i].c_str();
    if (!m_skipUnchanged || !(m_recent.HasMessage(path) || m_index.HasMessage(path)))
      outcome.unstamped.push_back(static_cast<int>(i));
  }
}

void CBatchWriter::RemoveGone(const UpdateBatch& batch, Outcome& outcome) {
  if (batch.folderUtf8.empty()) return;
  const CPresentMessages present(batch.presentPaths);
  // The folder's own messages: the prefix ends with the separator of a message path, so that subfolders and
  // siblings with longer names are not searched at all.
  const std::string prefix = batch.folderUtf8 + ":";
  for (CEstraierDb* db : {&m_recent, &m_index}) {
    int count = 0;
    int* ids = db->SearchFolder(prefix.c_str(), &count);
    for (int i = 0; ids && i < count; ++i) {
      char* uri = db->GetDocUri(ids[i]);
      if (!uri) continue;  // removed or replaced since the last optimisation
      const std::string_view text(uri);
      if (IsMessageOfFolder(text, batch.folderUtf8) && !present.Contains(text.substr(5))) {
        if (db == &m_recent) {
          m_recent.RemoveDoc(ids[i]);
          m_recentChanged = true;
          ++outcome.removed;
        } else {
          m_indexRemovals.emplace_back(text);  // the index is only read here
        }
      }
      db->FreeMemory(uri);
    }
    db->FreeMemory(ids);
  }
}

void CBatchWriter::RemoveFromIndex(Outcome& outcome) {
  m_index.Close();  // the reader; the writer's lock is held only for the removals
  if (!OpenWaiting(m_index, m_indexPath, true, outcome)) return;
  CUncleanWriteMark mark(m_indexPath);
  for (const std::string& uri : m_indexRemovals) {
    if (const int id = m_index.IdOfUri(uri.c_str())) {
      m_index.RemoveDoc(id, false);
      ++outcome.removed;
    }
  }
  m_indexRemovals.clear();
  if (m_index.Close()) {
    mark.Clean();
  } else {
    Fail(outcome, Fault::kFailed, m_index.LastErrorCode());
  }
}

void CBatchWriter::Merge(Outcome& outcome) {
  if (!Close()) {
    Fail(outcome, Fault::kFailed, m_recent.LastErrorCode());
    return;
  }
  if (!FolderExists(m_recentPath)) {
    m_recentDocuments = 0;
    return;
  }
  if (!OpenWaiting(m_index, m_indexPath, true, outcome)) return;
  CUncleanWriteMark mark(m_indexPath);
  const RecentMergeOutcome merge = MergeRecentIndex(m_index, m_indexPath);
  if (!merge.ok) {
    m_index.Close();  // what was merged before the failure stays; the next merge replaces it
    Fail(outcome, ClassifyOpenError(merge.errorCode) == IndexOpenFailure::kBusy ? Fault::kBusy : Fault::kFailed,
         merge.errorCode);
    return;
  }
  if (!m_index.Close()) {
    Fail(outcome, Fault::kFailed, m_index.LastErrorCode());
    return;
  }
  mark.Clean();
  outcome.merged = merge.documents;
  const bool discarded = !merge.discardDue ||
                         DiscardRecentIndex(m_index.Loader(), m_indexPath, kDiscardAttempts, kDiscardPauseMilliseconds);
  m_recentDocuments = discarded ? 0 : -1;
}
