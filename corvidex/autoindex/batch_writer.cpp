#include "autoindex/batch_writer.h"

#include <utility>

#include "autoindex/folder_removals.h"
#include "index/index_open_failure.h"
#include "index/message_indexer.h"

CBatchWriter::CBatchWriter(CEstraierDb& db, std::string indexPath, bool skipUnchanged, DocumentFormat format,
                           Utf8Text utf8Text, BusyWait busyWait)
    : m_db(db),
      m_indexPath(std::move(indexPath)),
      m_skipUnchanged(skipUnchanged),
      m_format(format),
      m_utf8Text(std::move(utf8Text)),
      m_busyWait(std::move(busyWait)) {}

CBatchWriter::~CBatchWriter() { Close(); }

bool CBatchWriter::Close() { return m_db.Close(); }

void CBatchWriter::Fail(Outcome& outcome, Fault fault, int errorCode) {
  outcome.fault = fault;
  outcome.errorCode = errorCode;
}

bool CBatchWriter::Open(Outcome& outcome) {
  if (m_db.IsOpen()) return true;
  const char* path = m_indexPath.c_str();
  if (m_db.Open(path)) return true;
  int errorCode = m_db.LastErrorCode();
  IndexOpenFailure failure = ClassifyOpenError(errorCode);
  // Readers hold the index only while they search: this thread may wait for them, the client's never does.
  while (failure == IndexOpenFailure::kBusy && m_busyWait && m_busyWait()) {
    if (m_db.Open(path)) return true;
    errorCode = m_db.LastErrorCode();
    failure = ClassifyOpenError(errorCode);
  }
  // A job that was killed leaves the index unusable for everyone until it is repaired; what it flushed stays.
  if (failure == IndexOpenFailure::kDamaged) {
    if (m_db.Repair(path) && m_db.Open(path)) return true;
    errorCode = m_db.LastErrorCode();
    failure = ClassifyOpenError(errorCode);
  }
  Fail(outcome,
       failure == IndexOpenFailure::kBusy      ? Fault::kBusy
       : failure == IndexOpenFailure::kDamaged ? Fault::kDamaged
                                               : Fault::kFailed,
       errorCode);
  return false;
}

CBatchWriter::Outcome CBatchWriter::Write(const UpdateBatch& batch) {
  Outcome outcome;
  if (batch.pass != 0 && batch.pass == m_failedPass) {
    if (batch.closeAfter) Close();
    return outcome;
  }
  if (!batch.messages.empty() || batch.complete) {
    if (!Open(outcome)) {
      m_failedPass = batch.pass;
      return outcome;
    }
    CMessageIndexer indexer(m_db, m_skipUnchanged, m_format);
    for (const QueuedMessage& message : batch.messages) {
      const std::string_view raw(message.rawText);
      switch (indexer.Index(message.utf8Path.c_str(), raw, [&] { return m_utf8Text(raw); })) {
        case CMessageIndexer::Outcome::kStored:
          ++outcome.stored;
          break;
        case CMessageIndexer::Outcome::kRemoved:
          ++outcome.removed;
          break;
        case CMessageIndexer::Outcome::kFailed: {
          int errorCode = m_db.ErrorCode();
          if (errorCode == 0) errorCode = m_db.LastErrorCode();
          Fail(outcome, Fault::kFailed, errorCode);
          break;
        }
        default:
          break;
      }
      if (outcome.fault != Fault::kNone) break;
    }
    // A listing only looks up its paths: the documents of gone messages are found (a read of every document of
    // the folder) once, at the end of the pass.
    if (outcome.fault == Fault::kNone && batch.complete && !batch.listing) RemoveGone(batch, outcome);
    if (outcome.fault == Fault::kNone && batch.listing) FindUnstamped(batch, outcome);
  }
  if (outcome.fault != Fault::kNone) {
    m_failedPass = batch.pass;
    Close();  // what was stored before the failure is kept where the library can keep it
    return outcome;
  }
  if (batch.closeAfter && !Close()) Fail(outcome, Fault::kFailed, m_db.LastErrorCode());
  return outcome;
}

void CBatchWriter::FindUnstamped(const UpdateBatch& batch, Outcome& outcome) {
  // Only whether a document exists, one lookup of its URI each: a new message has none. One made otherwise (an
  // older format, a changed text) is found by the pass over every text that follows.
  for (std::size_t i = 0; i < batch.presentPaths.size(); ++i) {
    if (!m_skipUnchanged || !m_db.HasMessage(batch.presentPaths[i].c_str()))
      outcome.unstamped.push_back(static_cast<int>(i));
  }
}

void CBatchWriter::RemoveGone(const UpdateBatch& batch, Outcome& outcome) {
  if (batch.folderUtf8.empty()) return;
  const CPresentMessages present(batch.presentPaths);
  // The folder's own messages: the prefix ends with the separator of a message path, so that subfolders and
  // siblings with longer names are not searched at all.
  const std::string prefix = batch.folderUtf8 + ":";
  int count = 0;
  int* ids = m_db.SearchFolder(prefix.c_str(), &count);
  for (int i = 0; ids && i < count; ++i) {
    char* uri = m_db.GetDocUri(ids[i]);
    if (!uri) continue;  // removed or replaced since the last optimisation
    const std::string_view text(uri);
    const bool gone = IsMessageOfFolder(text, batch.folderUtf8) && !present.Contains(text.substr(5));
    m_db.FreeMemory(uri);
    if (gone) {
      m_db.RemoveDoc(ids[i]);
      ++outcome.removed;
    }
  }
  m_db.FreeMemory(ids);
}
