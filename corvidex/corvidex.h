// The plug-in's one object: the client's folder tree, the index database, where it lies, and the abort request.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "index/document_format.h"
#include "index/estraier_db.h"
#include "index/message_indexer.h"
#include "dialog/dialog_observer.h"
#include "index/informer_observer.h"
#include "index/volume_watch.h"
#include "jobs/job_outcome.h"
#include "mail/attachments/external_reader.h"
#include "text/code_page.h"

class CQuietUpdater;

class CCorvidex final : public IFDialogObserver, public IInformerObserver {
 public:
  // The work of a job on one folder, given the path buffer that holds the folder's ctxPath (kEdmaxPathBufferSize
  // bytes; the work may overwrite it).
  using FolderProc = void (CCorvidex::*)(char* path);

  CCorvidex();
  ~CCorvidex();
  CCorvidex(const CCorvidex&) = delete;
  CCorvidex& operator=(const CCorvidex&) = delete;

  void SetFolderTree(HWND folderTree) { m_folderTree = folderTree; }
  void SetIndexPath(std::string indexPath) { m_indexPath = std::move(indexPath); }
  const std::string& IndexPath() const { return m_indexPath; }
  // How the index job writes documents (Corvidex.conf's decode setting).
  void SetDocumentFormat(DocumentFormat format) { m_documentFormat = format; }
  // Whether the index job skips messages whose documents were made from the same text in the same way.
  void SetSkipUnchanged(bool skip) { m_skipUnchanged = skip; }
  // Corvidex.conf's conversations=on: every database the plug-in writes keeps conversation links.
  void SetConversations(bool on) { m_db->KeepConversationLinks(on, CEstraierDb::LinkStore::kLinkTable); }
  // True when the full-text library is bound, so that a job can run.
  bool IsLibraryLoaded() const { return m_db->IsLoaded(); }
  // Keeps the folder on screen indexed from a timer on mainWindow (Corvidex.conf's autoindex=on), with the index
  // path and document settings given so far; the timer is armed by Start of the object returned.
  CQuietUpdater& EnableQuietUpdates(HWND mainWindow);
  // The quiet updates; null while they are off.
  CQuietUpdater* QuietUpdates() const { return m_quietUpdates.get(); }

  // The abort button: code 1 asks the running job to stop. The result is code - 1.
  int OnDialogCommand(int code) override;
  // The library's flushing and closing stages, shown in the progress dialog's status bar.
  void OnInform(const char* message, int stage) override;

  // The job drivers: open the database, run the job on the current folder (and the folders below it), flush,
  // count, close, and show the summary box. A database that another program holds, or that cannot be opened, ends
  // the job with a box that says so; a damaged one is repaired first. A database that fails during the job stops it
  // with a box that reports the failure instead of the summary. A volume too full for the library to write safely
  // keeps the job from starting, or stops it while the library's last writes still fit, with a box that says so.
  void IndexFolder(bool withSubfolders);
  void PurgeFolder(bool withSubfolders);

  // Runs proc on the current folder, whose ctxPath is in the path buffer (not when it is empty), and when asked on
  // every folder below it, depth first, selecting each in the client's folder tree.
  void CreateIndex(char* ctxPath, bool withSubfolders, FolderProc proc);

  // Stores every message of the current folder in the database.
  void IndexFolderProc(char* path);
  // Removes the documents filed under the folder path whose message the client no longer has.
  void PurgeFolderProc(char* path);

 private:
  void RunJob(bool withSubfolders, FolderProc proc);
  // Opens the index for a job, repairing it first when a killed job left it damaged. False, after a box that tells
  // the user why, when it cannot be had: another program has it open, or it cannot be opened or repaired.
  bool OpenIndexForJob();
  // Marks the job failed with the database's error, at the message messagePath (client code page; null when the
  // failure came after the messages). Only the first failure counts. A failure while the volume is nearly full is
  // put down to the full volume.
  void RecordDatabaseFailure(const char* messagePath);
  // Names a message that the job left out or the library would not store (path in the client's code page,
  // utf8Path its UTF-8 form or null) with why: the library's error text and code, or reason instead when the
  // library had no part in it. It goes to the diagnostic log and the summary's count; the first few to the summary.
  void RecordNotStored(const char* path, const char* utf8Path, int errorCode, const char* reason = nullptr);
  // Looks at the index's volume again; when it is nearly full, marks the job stopped for want of space, expecting
  // messagesLeft more messages to be stored. True then.
  bool StopWhenVolumeFull(unsigned messagesLeft);
  // Marks the job stopped for want of space: the free space seen last, and neededBytes expected to be needed.
  void RecordVolumeFull(std::uint64_t neededBytes);
  // The box that ends a failed job instead of the summary.
  void ShowJobFailure(bool countStored);
  // The box that tells that the index's volume is (nearly) full, instead of the summary.
  void ShowVolumeFull(bool countStored);

  // Indexes the message at path (client code page; utf8Path its UTF-8 form) whose text the client gave; the
  // index is rebuilt first when the library cannot store the message otherwise (see RebuildIndex).
  // messagesLeft: the messages of the folder after this one. True when it yielded to the dialog (a rebuild
  // ran, or a helper read an attached file).
  // textConverter: the folder's buffer for texts in UTF-8.
  bool IndexMessage(CMessageIndexer& indexer, CodePageConverter& textConverter, const char* path, const char* utf8Path,
                    const std::string& text, unsigned messagesLeft);
  // Whether a message whose put failed (putFailed) or was refused, the volume not full, is one that only a rebuild
  // can store: its URI is stuck, or (a failed put, the handle not fatal) the index was left unclean or repaired
  // at the job's start (puts that keep failing after a repair).
  bool NeedsRebuild(const char* utf8Path, bool putFailed);
  // For an index left unclean or repaired: takes its census (index/index_census.h) behind the dialog and rebuilds
  // it when the library's count and what reads back differ. True when the index is sound now.
  bool SettleUncleanIndex();
  // Makes the index anew from its sound documents, behind the progress dialog, and puts it in the old one's place
  // (index/index_rebuild.h); the index is open again as a writer afterwards. True when the new index took the
  // old one's place. Otherwise the old index is as it was, and a full volume or a failure has been recorded where
  // one stopped it. reason: why, for the diagnostic log.
  bool RebuildIndex(unsigned messagesLeft, const char* reason);
  // At a job's open: a complete rebuilt index that a dead job left beside the open index takes its place. False
  // only when the index could not be opened again afterwards (the job has then been told why).
  bool CompleteInterruptedRebuild();
  // True once for each abort request: the request is cleared as it is taken.
  bool TakeAbortRequest();

  HWND m_folderTree = nullptr;
  std::unique_ptr<CEstraierDb> m_db;
  std::string m_indexPath;
  DocumentFormat m_documentFormat = DocumentFormat::kRaw;
  bool m_abort = false;
  bool m_yieldedInMessage = false;  // the reader of attached files yielded during the message being stored
  bool m_skipUnchanged = false;
  JobOutcome m_job;       // what the running job met; reset by every job
  CVolumeWatch m_volume;  // the free space of the index's volume, watched by the running job
  // The reader of attached files that no built-in reader knows, for the index job that runs (null: none).
  std::unique_ptr<IExternalAttachmentReader> m_externalReader;
  std::unique_ptr<CQuietUpdater> m_quietUpdates;  // destroyed first: its writer lets the index go before m_db
};
