// The quiet updates of the folder on screen, on the client's thread: a window timer on the client's main window
// watches the folder and the user's idleness, reads what changed through the client's API in short slices and hands
// it to the writer's thread (CUpdateWorker), which alone calls the full-text library.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autoindex/folder_listing.h"
#include "autoindex/quiet_update_policy.h"
#include "autoindex/update_batch.h"
#include "autoindex/update_worker.h"
#include "edmax_api.h"
#include "index/document_format.h"

class CQuietUpdater {
 public:
  CQuietUpdater(HWND mainWindow, std::string indexPath, bool skipUnchanged, DocumentFormat format, bool conversations);
  ~CQuietUpdater();
  CQuietUpdater(const CQuietUpdater&) = delete;
  CQuietUpdater& operator=(const CQuietUpdater&) = delete;

  // Arms the timer on the main window (once; later calls do nothing).
  void Start();
  // The timer's work; also for tests that drive it.
  void Tick();

  // A menu job is about to open the index: the work under way stops and its queued batches are dropped (what was
  // dropped is looked for again after the job, by a listing: no text is read again), and yield is called until
  // the writer has closed the databases, so that the job's dialog keeps answering meanwhile. No work runs until
  // ResumeAfterJob. True when it had to wait.
  bool SuspendForJob(const std::function<void()>& yield);
  // The job read the folder whole: its listing (the last folder's that a job with subfolders read, the one it
  // leaves on screen) stands for the quiet updates' own when the job leaves that folder on screen.
  void KeepJobListing(std::string folder, CFolderListing listing);
  void ResumeAfterJob();

 private:
  // What the client's thread is doing, in slices that end when their time is up or the user does something.
  enum class Phase {
    kIdle,
    kListing,         // listing the folder's message paths (no texts), for a visit or a relist
    kAwaitingLookup,  // a visit's listing was handed over: the writer says which paths have no document
    kTail,            // listing what follows the last message listed (new mail)
    kReading,         // reading the texts of new mail
    kSweeping,        // reading every other text for changed messages (lowest priority, resumable)
  };
  // The sweep for changed messages of the folder on screen: the paths it reads, how far it read, how far the
  // writer confirmed it, and the ends of the batches handed over and not yet confirmed.
  struct Sweep {
    bool active = false;
    std::string folder;  // client code page
    std::vector<std::string> paths;
    std::size_t next = 0;
    std::size_t confirmed = 0;
    std::deque<std::size_t> handedEnds;
  };

  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  // A path or folder of the client in UTF-8; empty when it cannot be converted whole.
  static std::string ClientPathUtf8(const char* path);
  ClientObservation Observe() const;
  void HandleReports();
  void HandleFault(const CUpdateWorker::Report& report);
  // Starts the most urgent work the policy asks for, or goes on with the sweep; stays idle when nothing is due.
  void StartNext();
  void RunPhase();
  // The old folder's work ends (what was read of it is still stored); the new one starts from a visit.
  void ForgetFolder();
  // What runs is given up (a failure, a menu job): batches of it still queued are dropped by the writer, and the
  // sweep goes on from what the writer confirmed.
  void AbandonWork();
  // The folder's next message path after m_cursor, which it advances; false after the last.
  bool NextMessagePath(char (&path)[kEdmaxPathBufferSize]);
  bool ListSlice();
  bool TailSlice();
  bool ReadNewSlice();
  bool SweepSlice();
  void ListingDone();
  void ReadingDone();
  // Whether the folder's messages are due to be read for changes; starts the sweep when so.
  void DecideSweep(bool allNew);
  // Takes the job's listing of the folder on screen (count messages now) as the quiet updates' own.
  void AdoptJobListing(int count);
  void SweepDone();
  // Reads the text of the message at path (client code page) into the batch; false when the slice must end.
  bool ReadMessage(const char* path);
  // The folder on screen's ctxPath in UTF-8; empty when it cannot be converted whole.
  std::string FolderUtf8() const;
  void Submit(UpdateBatch batch);
  // Hands the writer the comparison of the folder's documents with the listing, in the background: the documents of
  // messages it lacks are removed.
  void SubmitRemovalsByListing();
  // Hands over the texts read so far (a sweep's in the background).
  void HandOver(bool sweepEnd = false);
  void Pause();
  // Hands the writer a merge of the recent-mail database into the index when the moment is quiet enough.
  void MergeWhenQuiet(const ClientObservation& client);
  void ShowStatus(const char* text);
  void ShowProgress(const char* status, std::size_t done, std::size_t total);
  void ShowDone();
  void ArmTimer(UINT period);

  HWND m_mainWindow;
  std::string m_indexPath;
  CUpdateWorker m_worker;
  CQuietUpdatePolicy m_policy;
  bool m_started = false;
  bool m_suspended = false;
  UINT m_period = 0;

  unsigned m_pass = 1;  // the work under way; a new number after a failure, a menu job or a change of folder
  Phase m_phase = Phase::kIdle;
  CQuietUpdatePolicy::Work m_work = CQuietUpdatePolicy::Work::kNone;  // what the phase serves
  CFolderListing m_listing;              // the folder's paths (client code page) as last listed
  bool m_listed = false;                 // m_listing holds the folder on screen
  CFolderListing m_fresh;                // the listing under way
  std::vector<std::string> m_freshUtf8;  // a visit's listing in UTF-8, for the writer
  int m_cursor = -1;                     // the client's enumeration cursor: -1 before the first message
  std::vector<std::string> m_toRead;     // new mail to read (client code page)
  std::size_t m_toReadDone = 0;
  bool m_visitAllNew = false;  // the visit found no message with a document
  Sweep m_sweep;
  // Where a sweep stopped when the user opened another folder: its folder and the last path confirmed.
  std::map<std::string, std::string> m_sweepStops;
  bool m_removalsDropped = false;  // a menu job's start dropped removals of documents of gone messages
  std::string m_jobFolder;         // the folder of m_jobListing; empty: none
  CFolderListing m_jobListing;
  UpdateBatch m_batch;
  std::size_t m_batchBytes = 0;  // text bytes in m_batch
  DWORD m_phaseStarted = 0;
  bool m_progressShown = false;
  DWORD m_progressShownAt = 0;
  int m_reportedFault = 0;  // the fault last told to the user (CBatchWriter::Fault); told again only after a change
  // Documents in the recent-mail database as the writer last saw them; at start, 1 when its folder exists (a merge
  // finds out), 0 when not.
  int m_recentDocuments = 0;
  DWORD m_recentChangedAt = 0;  // when a batch last stored into or removed from it
  bool m_mergePending = false;
  DWORD m_mergeNotBefore = 0;
};
