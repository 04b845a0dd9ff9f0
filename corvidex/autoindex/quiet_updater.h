// The quiet updates of the folder on screen, on the client's thread: a window timer on the client's main window
// watches the folder and the user's idleness, reads the folder's messages through the client's API in short slices
// and hands them to the writer's thread (CUpdateWorker), which alone calls the full-text library.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "autoindex/quiet_update_policy.h"
#include "autoindex/update_batch.h"
#include "autoindex/update_worker.h"
#include "edmax_api.h"
#include "index/document_format.h"

class CQuietUpdater {
 public:
  CQuietUpdater(HWND mainWindow, std::string indexPath, bool skipUnchanged, DocumentFormat format);
  ~CQuietUpdater();
  CQuietUpdater(const CQuietUpdater&) = delete;
  CQuietUpdater& operator=(const CQuietUpdater&) = delete;

  // Arms the timer on the main window (once; later calls do nothing).
  void Start();
  // The timer's work; also for tests that drive it.
  void Tick();

  // A menu job is about to open the index: the pass stops and its queued batches are dropped (the pass starts over
  // after the job, cheaply, since what was stored is skipped), and yield is called until the writer has closed
  // the index, so that the job's dialog keeps answering meanwhile. No pass runs until ResumeAfterJob. True when
  // it had to wait.
  bool SuspendForJob(const std::function<void()>& yield);
  void ResumeAfterJob();

 private:
  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  ClientObservation Observe() const;
  void HandleReports();
  // A pass goes through four phases, each in slices that end when their time is up or the user does something
  // (each returns true when its phase is done): the folder's message paths are listed (cheap: no texts), the
  // writer tells which have no document yet, their texts are read first and stored (new mail becomes searchable
  // without waiting for the rest of a large folder), then every other text is read for the changed ones.
  // A large folder's tail (where new mail is appended) is looked up and stored before the whole listing is.
  enum class Phase { kListing, kAwaitingTail, kUnstampedTail, kAwaitingListing, kUnstamped, kEveryMessage };
  // The folder's next message path after m_cursor, which it advances; false after the last.
  bool NextMessagePath(char (&path)[kEdmaxPathBufferSize]);
  bool ListSlice();
  bool ReadUnstampedSlice();
  bool ReadSlice();
  // Reads the text of the message at path (client code page) into the batch; false when the slice must end.
  bool ReadMessage(const char* path);
  // The folder on screen's ctxPath in UTF-8; empty when it cannot be converted whole.
  std::string FolderUtf8() const;
  // Hands the writer the paths of m_listedUtf8 from first on (their places counted from first).
  void HandOverListing(std::size_t first);
  // Hands over what the pass read so far; closeAfter ends the burst (the writer closes the index after it).
  void HandOver(bool closeAfter, bool complete);
  void Pause();
  // Hands the writer a merge of the recent-mail database into the index when the moment is quiet enough.
  void MergeWhenQuiet(const ClientObservation& client);
  void ShowStatus(const char* text);
  void ShowProgress();
  void ArmTimer(UINT period);

  HWND m_mainWindow;
  CUpdateWorker m_worker;
  CQuietUpdatePolicy m_policy;
  bool m_started = false;
  bool m_suspended = false;
  UINT m_period = 0;

  // The pass over the folder on screen.
  unsigned m_pass = 0;
  Phase m_phase = Phase::kListing;
  int m_cursor = -1;                            // the client's enumeration cursor: -1 before the first message
  std::vector<std::string> m_listed;            // the folder's message paths (client code page), in its order
  std::vector<std::string> m_listedUtf8;        // the same in UTF-8 until they are handed over
  std::vector<int> m_unstamped;                 // indexes in m_listed of the messages without a document
  std::size_t m_unstampedRead = 0;              // how many of them were read
  std::size_t m_listingFirst = 0;               // the place in m_listed of the first path of the listing handed over
  std::unordered_set<std::string> m_readFirst;  // paths read in the phases kUnstampedTail and kUnstamped
  int m_read = 0;                               // messages read in this pass
  bool m_burstOpen = false;                     // batches went to the writer since its last close
  UpdateBatch m_batch;
  std::size_t m_batchBytes = 0;        // text bytes in m_batch
  std::vector<std::string> m_present;  // UTF-8 paths of the messages read in this pass
  DWORD m_passStarted = 0;
  bool m_progressShown = false;
  DWORD m_progressShownAt = 0;
  int m_reportedFault = 0;  // the fault last told to the user (CBatchWriter::Fault); told again only after a change
  // Documents in the recent-mail database as the writer last saw them; at start, 1 when its folder exists (a merge
  // finds out), 0 when not.
  int m_recentDocuments = 0;
  bool m_mergePending = false;
  DWORD m_mergeNotBefore = 0;
};
