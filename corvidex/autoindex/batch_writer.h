// The index writer of the quiet updates: stores the batches that the client's thread read, on a thread of its own,
// so that the library's slow steps never hold up the client.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "autoindex/update_batch.h"
#include "index/document_format.h"
#include "index/estraier_db.h"
#include "mail/attachments/external_reader.h"

// New and changed messages go to the small recent-mail database beside the index (RecentIndexPath), whose flush
// takes milliseconds, never to the large index, whose flush holds its readers off for seconds; the two are
// searched together, and a merge batch moves the recent database into the index at a quiet moment. The index is
// read (a reader that does not wait: searches go on) to skip messages whose document is current there, and written
// only to remove the documents of messages gone from the folder, without cleaning their words (no flush of words at
// the close, which would cost as a put's does). Either database is held only from the first batch of a burst to
// the one that closes it (the end of a pass over a folder, or its pause), so that searches find them free between
// bursts; the recent database also between batches (see m_recentChanged). Not thread-safe: one thread calls it.
class CBatchWriter {
 public:
  // The text of an undecoded document: the client's text in UTF-8, NUL-terminated, valid until the next call; null
  // when it cannot be converted.
  using Utf8Text = std::function<const char*(std::string_view rawText)>;

  enum class Fault {
    kNone,
    kBusy,     // another program (a reader, a job of another client) holds a database
    kDamaged,  // damaged, and the repair did not help
    kFailed,   // a database failed while storing (a full disk, an I/O problem)
  };
  struct Outcome {
    Fault fault = Fault::kNone;
    int errorCode = 0;           // the library's, when fault is not kNone
    int stored = 0;              // documents put
    int removed = 0;             // documents removed (changed messages that make none, messages gone from the folder)
    int merged = 0;              // of a merge batch: the recent database's documents moved into the index
    std::vector<int> unstamped;  // of a listing: the indexes in presentPaths of the messages with no such document
  };

  // Called when a database was found busy (a reader searching it holds it for a moment): true after a short wait
  // to try the open again, false to give the pass up as busy.
  using BusyWait = std::function<bool()>;

  // recent and index: database objects of the loaded library, closed; this writer opens and closes them.
  CBatchWriter(CEstraierDb& recent, CEstraierDb& index, std::string indexPath, bool skipUnchanged,
               DocumentFormat format, Utf8Text utf8Text, BusyWait busyWait = {});
  ~CBatchWriter();
  CBatchWriter(const CBatchWriter&) = delete;
  CBatchWriter& operator=(const CBatchWriter&) = delete;

  // Stores the messages of batch (and, for a listing, finds those without a document of the current format) (new and
  // changed ones, by the stamp check when skipUnchanged), removes the documents of messages gone from a completely seen
  // folder, and closes the databases after a batch marked so (which flushes what was stored). A batch of a pass that
  // failed before is dropped, closing them if it is marked. A merge batch moves the recent database into the index
  // and removes it. Opens what is closed, repairing a database once when a killed writer left it damaged; a lock is
  // never waited for but through busyWait.
  Outcome Write(const UpdateBatch& batch);
  // What reads the attached files that no built-in reader knows (not owned; null: none), when the format reads them.
  void SetExternalReader(IExternalAttachmentReader* reader) { m_externalReader = reader; }
  // Closes both databases if open (flushing what was stored); false when a close failed.
  bool Close();
  bool IsOpen() const { return m_recent.IsOpen() || m_index.IsOpen(); }
  // Documents in the recent database at its last close or merge; -1 before the first.
  int RecentDocuments() const { return m_recentDocuments; }

 private:
  bool OpenForUpdate(Outcome& outcome);
  // Closes the recent database (flushing what was put); false when the close failed.
  bool CloseRecent();
  // Opens db (a writer or a reader) at path, waiting through busyWait for readers and repairing it once.
  bool OpenWaiting(CEstraierDb& db, const std::string& path, bool writer, Outcome& outcome);
  void StoreMessages(const UpdateBatch& batch, Outcome& outcome);
  void RemoveGone(const UpdateBatch& batch, Outcome& outcome);
  // Removes from the index the documents of m_indexRemovals, as its writer for a moment.
  void RemoveFromIndex(Outcome& outcome);
  void FindUnstamped(const UpdateBatch& batch, Outcome& outcome);
  void Merge(Outcome& outcome);
  void Fail(Outcome& outcome, Fault fault, int errorCode);

  CEstraierDb& m_recent;
  CEstraierDb& m_index;
  std::string m_indexPath;
  std::string m_recentPath;
  bool m_skipUnchanged;
  DocumentFormat m_format;
  Utf8Text m_utf8Text;
  BusyWait m_busyWait;
  IExternalAttachmentReader* m_externalReader = nullptr;
  unsigned m_failedPass = 0;                 // the pass whose later batches are dropped; 0 for none
  std::vector<std::string> m_indexRemovals;  // URIs whose documents in the index are to go
  int m_recentDocuments = -1;
  // Since when the recent database is open, and whether anything was put into or removed from it since: a long
  // pass (the first visit of a large folder) lets it go at least once a second, and after every batch that did not
  // change it, so that searches never find it held for long.
  std::chrono::steady_clock::time_point m_recentOpenedAt;
  bool m_recentChanged = false;
};
