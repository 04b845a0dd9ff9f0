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
// searched together, and a merge batch moves the recent database into the index at a quiet moment.
//
// Readers never wait long for this writer: what only looks (the lookup of new mail, the comparison of a sweep's
// texts with their documents, the search for the documents of gone messages) opens both databases as readers,
// which searches share. A database is opened as a writer only for what changes it, and let go right after: the
// recent database after the batch that stored (so that new mail is searchable as soon as it is stored; a run of
// batches that follow each other keeps it at most kRecentHoldLimit), the index only for the removal of documents of
// messages gone from the folder, without cleaning their words (no flush of words at the close), and for a merge.
// The readers stay open between batches until Close (the caller closes when no batch has come for a moment).
// Not thread-safe: one thread calls it.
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
    std::vector<int> unstamped;  // of a lookup: the places in paths of the messages without a document
    // The recent database was let go after kRecentHoldLimit though another store follows: readers get their turn
    // before the writer takes it again.
    bool releasedForReaders = false;
  };

  // Called when a database was found busy (a reader searching it holds it for a moment): true after a short wait
  // to try the open again, false to give the batch up as busy.
  using BusyWait = std::function<bool()>;

  // The longest the recent database is held as a writer over batches that follow each other.
  static constexpr auto kRecentHoldLimit = std::chrono::milliseconds(400);

  // recent and index: database objects of the loaded library, closed; this writer opens and closes them.
  CBatchWriter(CEstraierDb& recent, CEstraierDb& index, std::string indexPath, bool skipUnchanged,
               DocumentFormat format, Utf8Text utf8Text, BusyWait busyWait = {});
  ~CBatchWriter();
  CBatchWriter(const CBatchWriter&) = delete;
  CBatchWriter& operator=(const CBatchWriter&) = delete;

  // Writes one batch as its kind says (update_batch.h). storeFollows: another store batch waits right behind this
  // one, so the recent database may stay open as a writer for it (within kRecentHoldLimit). A batch of work that
  // failed before is dropped. Opens what it needs, repairing a database once when a killed writer left it damaged;
  // a lock is never waited for but through busyWait. A failure closes both databases.
  Outcome Write(const UpdateBatch& batch, bool storeFollows = false);
  // What reads the attached files that no built-in reader knows (not owned; null: none), when the format reads them.
  // Once it says it was stopped, a store batch ends as busy, and the message whose file it did not read is left
  // without a document in the recent database.
  void SetExternalReader(IExternalAttachmentReader* reader) { m_externalReader = reader; }
  // Closes both databases if open (flushing what was stored); false when a close failed.
  bool Close();
  bool IsOpen() const { return m_recent.IsOpen() || m_index.IsOpen(); }
  // Documents in the recent database when it was last closed or merged; -1 before the first.
  int RecentDocuments() const { return m_recentDocuments; }

 private:
  // Opens what is closed of the two as a reader (a database that does not exist yet is left closed).
  bool OpenReaders(Outcome& outcome);
  // Opens the recent database as a writer (closing its reader first).
  bool OpenRecentWriter(Outcome& outcome);
  // Closes the recent database (flushing what was put); false when the close failed.
  bool CloseRecent();
  // Opens db (a writer or a reader) at path, waiting through busyWait for readers and repairing it once.
  bool OpenWaiting(CEstraierDb& db, const std::string& path, bool writer, Outcome& outcome);
  // The messages of a sweep whose documents were not made from their texts as they are now.
  std::vector<const QueuedMessage*> Changed(const UpdateBatch& batch);
  void Store(const std::vector<const QueuedMessage*>& messages, Outcome& outcome);
  // The reader of attached files was stopped (the writer is asked to stop): no message is stored after that.
  bool ReadingStopped() const;
  void FindUnstamped(const UpdateBatch& batch, Outcome& outcome);
  // The URIs of the documents of the folder's own messages not among the batch's paths, in either database.
  void FindAbsent(const UpdateBatch& batch, std::vector<std::string>& recentUris, std::vector<std::string>& indexUris);
  // Removes the documents of the URIs from the recent database (as its writer) and from the index (as its writer
  // for a moment).
  void Remove(const std::vector<std::string>& recentUris, const std::vector<std::string>& indexUris, Outcome& outcome);
  void RemoveFromIndex(const std::vector<std::string>& uris, Outcome& outcome);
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
  unsigned m_failedPass = 0;    // the work whose later batches are dropped; 0 for none
  bool m_recentWriter = false;  // the recent database is open as a writer (else, when open, as a reader)
  std::chrono::steady_clock::time_point m_recentWriterSince;
  int m_recentDocuments = -1;
};
