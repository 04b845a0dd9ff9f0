// The index writer of the quiet updates: stores the batches that the client's thread read, on a thread of its own,
// so that the library's slow steps (a flush or close of a large index takes seconds) never hold up the client.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "autoindex/update_batch.h"
#include "index/document_format.h"
#include "index/estraier_db.h"

// Holds the index as writer only from the first batch of a burst to the one that closes it (the end of a pass over a
// folder, or its pause), so that readers find it free between bursts. Not thread-safe: one thread calls it.
class CBatchWriter {
 public:
  // The text of an undecoded document: the client's text in UTF-8, NUL-terminated, valid until the next call; null
  // when it cannot be converted.
  using Utf8Text = std::function<const char*(std::string_view rawText)>;

  enum class Fault {
    kNone,
    kBusy,     // another program (a reader, a job of another client) holds the index
    kDamaged,  // damaged, and the repair did not help
    kFailed,   // the index failed while storing (a full disk, an I/O problem)
  };
  struct Outcome {
    Fault fault = Fault::kNone;
    int errorCode = 0;           // the library's, when fault is not kNone
    int stored = 0;              // documents put
    int removed = 0;             // documents removed (changed messages that make none, messages gone from the folder)
    std::vector<int> unstamped;  // of a listing: the indexes in presentPaths of the messages with no such document
  };

  // Called when the index was found busy (a reader searching it holds it for a moment): true after a short wait
  // to try the open again, false to give the pass up as busy.
  using BusyWait = std::function<bool()>;

  CBatchWriter(CEstraierDb& db, std::string indexPath, bool skipUnchanged, DocumentFormat format, Utf8Text utf8Text,
               BusyWait busyWait = {});
  ~CBatchWriter();
  CBatchWriter(const CBatchWriter&) = delete;
  CBatchWriter& operator=(const CBatchWriter&) = delete;

  // Stores the messages of batch (and, for a listing, finds those without a document of the current format) (new and
  // changed ones, by the stamp check when skipUnchanged), removes the documents of messages gone from a completely seen
  // folder, and closes the index after a batch marked so (which flushes what was stored). A batch of a pass that failed
  // before is dropped, closing the index if it is marked. Opens the index when it is closed, repairing it once when a
  // killed writer left it damaged; a lock is never waited for.
  Outcome Write(const UpdateBatch& batch);
  // Closes the index if it is open (flushing what was stored); false when the close failed.
  bool Close();
  bool IsOpen() const { return m_db.IsOpen(); }

 private:
  bool Open(Outcome& outcome);
  void RemoveGone(const UpdateBatch& batch, Outcome& outcome);
  void FindUnstamped(const UpdateBatch& batch, Outcome& outcome);
  void Fail(Outcome& outcome, Fault fault, int errorCode);

  CEstraierDb& m_db;
  std::string m_indexPath;
  bool m_skipUnchanged;
  DocumentFormat m_format;
  Utf8Text m_utf8Text;
  BusyWait m_busyWait;
  unsigned m_failedPass = 0;  // the pass whose later batches are dropped; 0 for none
};
