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
  // What one batch came to, for the client's thread (every batch that stored, removed or failed, every listing,
  // and every batch that closed the index).
  struct Report {
    unsigned pass = 0;
    bool closed = false;       // the batch closed the index
    bool listing = false;      // the batch was a listing (outcome.unstamped answers it)
    bool merge = false;        // the batch was a merge
    int recentDocuments = -1;  // in the recent-mail database after the batch, when closed; -1 when not known
    CBatchWriter::Outcome outcome;
  };

  CUpdateWorker(std::string indexPath, bool skipUnchanged, DocumentFormat format);
  // Stops the thread after the batch it writes, closing the index (see the .cpp for the unload of the library).
  ~CUpdateWorker();
  CUpdateWorker(const CUpdateWorker&) = delete;
  CUpdateWorker& operator=(const CUpdateWorker&) = delete;

  // Queues a batch, starting the thread on first use. False when the thread or the library cannot be had.
  bool Submit(UpdateBatch batch);
  // Bytes of message text queued and not yet written: the client's thread reads no further ahead than a bound.
  std::size_t QueuedBytes() const;
  // True when nothing is queued or being written and the index is closed: a menu job may open it.
  bool IsIdle() const;
  // Drops the queued batches (a menu job takes over); the batch being written is finished and the index closed.
  void DropQueued();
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

  mutable CRITICAL_SECTION m_section;
  std::deque<UpdateBatch> m_queue;  // guarded by m_section, like everything below up to the handles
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
