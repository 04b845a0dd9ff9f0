// The thread that writes the quiet updates into the index: batches go in from the client's thread, outcomes come
// back to it. Only the full-text library runs here; the client's API is never called from this thread.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "autoindex/batch_writer.h"
#include "index/document_format.h"

class CUpdateWorker {
 public:
  // What one batch came to, for the client's thread.
  struct Report {
    unsigned pass = 0;
    UpdateBatch::Kind kind = UpdateBatch::Kind::kStore;
    bool background = false;   // the batch was the sweep's
    bool sweepEnd = false;     // the batch ended a sweep
    int recentDocuments = -1;  // in the recent-mail database when it was last closed; -1 when not known
    CBatchWriter::Outcome outcome;
  };

  // conversations: both databases keep conversation links (CEstraierDb::KeepConversationLinks).
  CUpdateWorker(std::string indexPath, bool skipUnchanged, DocumentFormat format, bool conversations);
  // Stops the thread after the batch it writes, closing the index (see the .cpp for the unload of the library).
  ~CUpdateWorker();
  CUpdateWorker(const CUpdateWorker&) = delete;
  CUpdateWorker& operator=(const CUpdateWorker&) = delete;

  // Queues a batch, starting the thread on first use: a background one (the sweep's) after every other. False when
  // the thread or the library cannot be had.
  bool Submit(UpdateBatch batch);
  // Bytes of message text queued and not yet written: the client's thread reads no further ahead than a bound.
  std::size_t QueuedBytes() const;
  // True when nothing is queued or being written and both databases are closed: a menu job may open the index.
  bool IsIdle() const;
  // What DropQueued dropped.
  struct Dropped {
    bool any = false;
    bool removals = false;  // batches that would have removed documents of gone messages
  };
  // Drops the queued batches (a menu job takes over); the batch being written is finished and the index closed.
  Dropped DropQueued();
  // The reports since the last call, oldest first.
  std::vector<Report> TakeReports();

 private:
  class CLock;
  static DWORD WINAPI ThreadProc(void* self);
  void Run();
  bool StartThread();

  std::string m_indexPath;
  bool m_skipUnchanged;
  DocumentFormat m_format;
  bool m_conversations;

  mutable CRITICAL_SECTION m_section;
  // Takes the next batch (the caller holds m_section): new mail and the rest before the sweep's. storeFollows tells
  // whether the batch after it stores too.
  bool TakeNext(UpdateBatch& batch, bool& storeFollows);

  std::deque<UpdateBatch> m_urgent;  // guarded by m_section, like everything below up to the handles
  std::deque<UpdateBatch> m_background;
  std::size_t m_queuedBytes = 0;
  bool m_writing = false;    // a batch is being written
  bool m_open = false;       // the writer holds the index open
  bool m_closeNext = false;  // DropQueued asked for the index to be closed
  bool m_stop = false;
  std::vector<Report> m_reports;

  HANDLE m_wake = nullptr;      // set when the queue gets work or the thread must stop
  HANDLE m_finished = nullptr;  // set by the thread as its last act
  HANDLE m_thread = nullptr;
  // Used by the thread only; built and freed by the client's thread (the library is never unloaded by the thread,
  // which may end while the client unloads the plug-in under the loader lock).
  std::unique_ptr<CEstraierDb> m_recentDb;
  std::unique_ptr<CEstraierDb> m_indexDb;
};
