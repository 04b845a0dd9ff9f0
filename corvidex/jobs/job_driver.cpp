// The two job drivers: one database session around a folder walk, ended by the summary box.
#include <windows.h>

#include <string>

#include "autoindex/check_record.h"
#include "autoindex/quiet_update_suspension.h"
#include "corvidex.h"
#include "external_attachment_reader.h"
#include "index/index_census.h"
#include "index/index_files.h"
#include "index/recent_index.h"
#include "jobs/job_messages.h"
#include "jobs/job_stats.h"
#include "jobs/job_summary.h"
#include "log/diagnostic_log.h"
#include "plugin_module.h"
#include "text/code_page.h"

namespace {

// Closes the database on every way out of a job.
class DatabaseSession {
 public:
  explicit DatabaseSession(CEstraierDb& db) : m_db(db) {}
  ~DatabaseSession() { m_db.Close(); }
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

 private:
  CEstraierDb& m_db;
};

// The recent mail that the quiet updates stored beside the index joins it before the job begins, so that the job
// finds (and a purge removes) every document in one place. True when the recent database is to be removed once the
// job has closed the index without error. A merge that fails leaves it where it is: searches read both, and the
// next merge moves it.
bool MergeRecentMail(CEstraierDb& db, const std::string& indexPath) {
  const RecentMergeOutcome merge = MergeRecentIndex(db, indexPath);
  if (!merge.ok) {
    LogDiagnostic("the recent-mail database could not be merged into the index (error " +
                  std::to_string(merge.errorCode) + ")");
    return false;
  }
  if (merge.documents > 0)
    LogDiagnostic("recent mail merged into the index: " + std::to_string(merge.documents) + " documents");
  return merge.discardDue;
}

// A reader searching the merged recent database holds its folder for a moment: the job tries a few times.
constexpr int kDiscardAttempts = 20;
constexpr unsigned kDiscardPauseMilliseconds = 50;

}  // namespace

void CCorvidex::IndexFolder(bool withSubfolders) {
  // One reader for the whole job: what it starts (a process of its own) is started once, and ended with the job.
  // While a helper reads a file, the dialog keeps its pace; Cancel stops the read (the job's loop sees the request
  // after the message, as always).
  if (m_documentFormat == DocumentFormat::kDecodedWithFiles) {
    m_externalReader = MakeExternalAttachmentReader([this] {
      if (g_progressDlg.YieldWhenDue()) m_yieldedInMessage = true;
      return !m_abort;
    });
  }
  RunJob(withSubfolders, &CCorvidex::IndexFolderProc);
  m_externalReader.reset();
}

void CCorvidex::PurgeFolder(bool withSubfolders) { RunJob(withSubfolders, &CCorvidex::PurgeFolderProc); }

void CCorvidex::RunJob(bool withSubfolders, FolderProc proc) {
  const DWORD start = GetTickCount();
  m_job = JobOutcome{};
  // An abort clicked after the last job's last yield (while its summary box was up) is not this job's.
  TakeAbortRequest();
  // The quiet updates' writer lets the index go first, and stays away until the job has closed it.
  const CQuietUpdateSuspension quietUpdates(QuietUpdates());
  bool opened = false;
  {
    CORVIDEX_TIME_DATABASE;
    opened = OpenIndexForJob();
  }
  if (!opened) return;  // the user has been told why; there is nothing to sum up
  DatabaseSession session(*m_db);
  m_db->SetInformer(this);  // the flushing and closing stages appear in the status bar
  // Made before the job's first write, removed only after a clean close: a job killed or a write failed from here on
  // leaves it for the next job.
  const std::string uncleanMark = UncleanMarkOf(m_indexPath);
  if (!MakeEmptyFile(uncleanMark)) LogDiagnostic("the mark of an unclean index cannot be made: " + uncleanMark);
  // Until the index is known sound, the mark stays whatever becomes of the job.
  const bool keepMark = (m_job.repaired || m_job.uncleanFound) && !SettleUncleanIndex();
  bool recentMerged = false;
  if (!m_job.Stopped()) {
    {
      CORVIDEX_TIME_DATABASE;
      recentMerged = MergeRecentMail(*m_db, m_indexPath);
      m_job.startedEmpty = m_db->GetDocNum() == 0;
    }
    char path[kEdmaxPathBufferSize] = {};
    {
      CORVIDEX_TIME_CLIENT;
      g_edmax.EDA_GetCurrentCtxpath(path);
    }
    path[sizeof path - 1] = '\0';
    CreateIndex(path, withSubfolders, proc);
  }

  int documentCount = 0, wordCount = 0;
  {
    CORVIDEX_TIME_DATABASE;
    if (!m_job.failed) {
      if (!m_db->Flush() || m_db->IsFatal()) RecordDatabaseFailure(nullptr);
      documentCount = m_db->GetDocNum();
      wordCount = m_db->GetWordNum();
    }
    if (!m_db->Close()) RecordDatabaseFailure(nullptr);
  }
  if (!m_job.failed && !keepMark) RemoveFile(uncleanMark);
  if (recentMerged && !m_job.Stopped())
    DiscardRecentIndex(m_db->Loader(), m_indexPath, kDiscardAttempts, kDiscardPauseMilliseconds);
  // The folders the job read whole need no sweep of the quiet updates for changed messages for a while.
  if (QuietUpdates() && !m_job.Stopped()) RecordFoldersChecked(m_indexPath, m_job.checkedFolders, CheckRecordNow());
  // A job whose database failed, or that stopped for want of space, never ends with a summary that looks like
  // success.
  if (m_job.Stopped()) {
    ShowJobFailure(proc == &CCorvidex::IndexFolderProc);
    return;
  }
  const DWORD elapsed = GetTickCount() - start;  // unsigned arithmetic survives the tick count's wrap

  std::string summary =
      FormatJobSummary(elapsed, documentCount, wordCount) + FormatJobNotes(m_job, DiagnosticLogPath());
#ifdef CORVIDEX_TICK_STATS
  const JobStats& stats = CurrentJobStats();
  char figures[280];
  wsprintfA(figures,
            "\nyields: %u\ntick wait: %u ms\nnew folder wait: %u ms\ndatabase: %u ms\ndialog: %u ms\nclient: %u ms"
            "\nlongest run: %u ms",
            stats.yields, static_cast<unsigned>(stats.tickWaitMilliseconds),
            static_cast<unsigned>(stats.newFolderWaitMilliseconds), static_cast<unsigned>(stats.databaseMilliseconds),
            static_cast<unsigned>(stats.dialogMilliseconds), static_cast<unsigned>(stats.clientMilliseconds),
            stats.longestRunMilliseconds);
  summary += figures;
#endif
  summary += FormatUnfinishedFolders(m_job.unfinishedFolders, GetACP() == kClientCodePage);
  MessageBoxA(g_mainWindow, summary.c_str(), kJobSummaryCaption,
              MB_OK | (m_job.unfinishedFolders.empty() ? 0 : MB_ICONWARNING));
}
