#include "autoindex/batch_writer.h"

#include <utility>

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
  m_recentWriter = false;
  if (!m_recent.IsOpen()) return true;
  m_recentDocuments = m_recent.GetDocNum();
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

bool CBatchWriter::OpenReaders(Outcome& outcome) {
  if (!m_recent.IsOpen() && FolderExists(m_recentPath)) {
    Outcome open;
    // A folder that holds no database yet (a writer that died creating it) is no recent database either.
    if (!OpenWaiting(m_recent, m_recentPath, false, open) && open.errorCode != kEstErrorIo) {
      Fail(outcome, open.fault, open.errorCode);
      return false;
    }
    m_recentWriter = false;
  }
  // Without an index yet (no job ran), everything is new and goes to the recent database.
  return m_index.IsOpen() || !FolderExists(m_indexPath) || OpenWaiting(m_index, m_indexPath, false, outcome);
}

bool CBatchWriter::OpenRecentWriter(Outcome& outcome) {
  if (m_recent.IsOpen() && m_recentWriter) return true;
  CloseRecent();
  if (!OpenWaiting(m_recent, m_recentPath, true, outcome)) return false;
  m_recentWriter = true;
  m_recentWriterSince = std::chrono::steady_clock::now();
  return true;
}

CBatchWriter::Outcome CBatchWriter::Write(const UpdateBatch& given, bool storeFollows) {
  Outcome outcome;
  if (given.pass != 0 && given.pass == m_failedPass) return outcome;
  UpdateBatch converted;
  if (given.clientPaths) {
    converted = given;
    for (std::string& path : converted.paths) {
      const char* utf8 = m_utf8Text(path);
      path = utf8 ? utf8 : "";  // a path that cannot be converted matches no document
    }
    converted.clientPaths = false;
  }
  const UpdateBatch& batch = given.clientPaths ? converted : given;
  if (batch.kind == UpdateBatch::Kind::kMerge) {
    Merge(outcome);
    return outcome;
  }
  if (OpenReaders(outcome)) {
    switch (batch.kind) {
      case UpdateBatch::Kind::kStore: {
        std::vector<const QueuedMessage*> messages;
        if (batch.background) {
          messages = Changed(batch);
        } else {
          for (const QueuedMessage& message : batch.messages) messages.push_back(&message);
        }
        if (!messages.empty()) Store(messages, outcome);
        break;
      }
      case UpdateBatch::Kind::kLookup:
        FindUnstamped(batch, outcome);
        break;
      case UpdateBatch::Kind::kRemoveAbsent: {
        std::vector<std::string> recentUris, indexUris;
        FindAbsent(batch, recentUris, indexUris);
        Remove(recentUris, indexUris, outcome);
        break;
      }
      case UpdateBatch::Kind::kRemoveGone: {
        std::vector<std::string> recentUris, indexUris;
        for (const std::string& path : batch.paths) {
          if (m_recent.HasMessage(path.c_str())) recentUris.push_back(kUriScheme + path);
          if (m_index.HasMessage(path.c_str())) indexUris.push_back(kUriScheme + path);
        }
        Remove(recentUris, indexUris, outcome);
        break;
      }
      case UpdateBatch::Kind::kMerge:
        break;
    }
  }
  if (outcome.fault == Fault::kNone && m_recentWriter && m_recent.IsOpen() &&
      (!storeFollows || std::chrono::steady_clock::now() - m_recentWriterSince >= kRecentHoldLimit)) {
    // The close flushes: what was stored becomes searchable.
    outcome.releasedForReaders = storeFollows;
    if (!CloseRecent()) Fail(outcome, Fault::kFailed, m_recent.LastErrorCode());
  }
  if (outcome.fault != Fault::kNone) {
    m_failedPass = batch.pass;
    Close();  // what was stored before the failure is kept where the library can keep it
  }
  return outcome;
}

std::vector<const QueuedMessage*> CBatchWriter::Changed(const UpdateBatch& batch) {
  std::vector<const QueuedMessage*> changed;
  const CMessageIndexer stamper(m_recent, m_skipUnchanged, m_format);
  for (const QueuedMessage& message : batch.messages) {
    // Without stamps every message is put again, as a menu job without reindex=changed does.
    if (!m_skipUnchanged) {
      changed.push_back(&message);
      continue;
    }
    const char* const path = message.utf8Path.c_str();
    const std::string stamp = stamper.Stamp(message.rawText);
    // A document in the recent database stands for the index's of the same message.
    const bool inRecent = m_recent.HasMessage(path);
    const std::string stored = inRecent ? m_recent.StoredSourceStamp(path) : m_index.StoredSourceStamp(path);
    if (stored != stamp) changed.push_back(&message);
  }
  return changed;
}

void CBatchWriter::Store(const std::vector<const QueuedMessage*>& messages, Outcome& outcome) {
  if (!OpenRecentWriter(outcome)) return;
  CMessageIndexer indexer(m_recent, m_skipUnchanged, m_format);
  indexer.SetExternalReader(m_externalReader);
  std::vector<std::string> indexRemovals;
  bool stopped = false;
  for (const QueuedMessage* message : messages) {
    // The writer is asked to stop: a message read now would lack its attached files' text.
    if (ReadingStopped()) {
      stopped = true;
      break;
    }
    const char* const path = message->utf8Path.c_str();
    const std::string_view raw(message->rawText);
    // Current in the index already: nothing to store (a newer one in the recent database is checked by the
    // indexer itself).
    if (m_skipUnchanged && m_index.IsOpen() && !m_recent.HasMessage(path) &&
        m_index.StoredSourceStamp(path) == indexer.Stamp(raw))
      continue;
    const CMessageIndexer::Outcome indexed = indexer.Index(path, raw, [&] { return m_utf8Text(raw); });
    if (indexed != CMessageIndexer::Outcome::kFailed && ReadingStopped()) {
      // A file of this message was not read because of the stop: its document, stamped as made from this text,
      // would never be made again. Without it, the message is new mail (or changed) to the next writer.
      if (indexed == CMessageIndexer::Outcome::kStored) m_recent.RemoveMessage(path);
      stopped = true;
      break;
    }
    switch (indexed) {
      case CMessageIndexer::Outcome::kStored:
        ++outcome.stored;
        break;
      case CMessageIndexer::Outcome::kRemoved:
      case CMessageIndexer::Outcome::kRefused:
        // It makes no document now: one made from an older text may not stay in the index either.
        if (m_index.HasMessage(path)) indexRemovals.push_back(kUriScheme + message->utf8Path);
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
  if (!indexRemovals.empty()) RemoveFromIndex(indexRemovals, outcome);
  // As a stop during a wait for readers ends the batch: the rest of its work is done again by a later writer.
  if (stopped && outcome.fault == Fault::kNone) Fail(outcome, Fault::kBusy, 0);
}

bool CBatchWriter::ReadingStopped() const { return m_externalReader && m_externalReader->Stopped(); }

void CBatchWriter::FindUnstamped(const UpdateBatch& batch, Outcome& outcome) {
  // Only whether a document exists, one lookup of its URI each: a new message has none. One made otherwise (an
  // older format, a changed text) is the sweep's to find.
  for (std::size_t i = 0; i < batch.paths.size(); ++i) {
    const char* const path = batch.paths[i].c_str();
    if (!m_recent.HasMessage(path) && !m_index.HasMessage(path)) outcome.unstamped.push_back(static_cast<int>(i));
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
