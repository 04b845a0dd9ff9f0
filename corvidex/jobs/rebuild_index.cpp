// Making the index anew inside the index job, when the full-text library cannot store a message any more (a URI
// left stuck by a write that a full disk cut short, which no call of the library clears).
//
// It runs at once, behind the job's progress dialog, rather than as the next job's first step: the message that
// could not be stored is stored in the same job, the summary can say so, and no later job is needed for it (the
// user may not run one for long, and the message would stay missing from every search meanwhile). While the
// documents are copied the index is open as a reader: the search programs go on finding everything in it, no other
// job can write it, and a client that dies meanwhile leaves it sound and searchable. The new database is written
// beside it and takes its place only once complete (index/index_rebuild.h).
#include <windows.h>

#include <cstdio>
#include <string>

#include "corvidex.h"
#include "index/index_census.h"
#include "index/index_files.h"
#include "index/index_rebuild.h"
#include "jobs/job_messages.h"
#include "log/diagnostic_log.h"
#include "plugin_module.h"

namespace {

// How often the swap is tried while a search program holds the index for a search, a tick of the dialog apart.
constexpr int kSwapAttempts = 50;

}  // namespace

bool CCorvidex::NeedsRebuild(const char* utf8Path, bool putFailed) {
  // One rebuild a job. A fatal handle is the database's failure (a write that failed just now): the job stops, and
  // the next one finds the index left unclean.
  if (m_job.rebuilt || m_db->IsFatal()) return false;
  m_volume.Observe(FreeBytesOnVolume(m_indexPath), m_job.stored);
  if (m_volume.IsFull()) return false;  // a write that failed for want of space: the job stops and says so
  // The real library refuses the put of a URI stuck without a document as "no such item" (6), and fails it as a
  // "database problem" (4) where the URI leads to another message's document; a rebuild heals either.
  if (m_db->IsUriStuck(utf8Path)) return true;
  return putFailed && (m_job.repaired || m_job.uncleanFound);  // puts that keep failing in an index left unclean
}

bool CCorvidex::SettleUncleanIndex() {
  CProgressDlg4Fiber& dialog = g_progressDlg;
  dialog.SetStatusText(kCheckingStatus);
  dialog.ShowProgress();
  const IndexCensus census = TakeIndexCensus(*m_db, [&] { dialog.YieldWhenDue(); });
  LogDiagnostic("the index was left unclean: " + DescribeIndexCensus(census) + ": " + m_indexPath);
  if (census.Sound()) return true;
  return RebuildIndex(0, "the library's count and the documents that read back differ");
}

bool CCorvidex::RebuildIndex(unsigned messagesLeft, const char* reason) {
  CProgressDlg4Fiber& dialog = g_progressDlg;
  const char* const path = m_indexPath.c_str();
  const RebuildFolders folders = RebuildFoldersOf(m_indexPath);
  LogDiagnostic(std::string("the index is rebuilt: ") + reason + ": " + m_indexPath);

  // The new database takes about the room of the old one, and the margin stays free for the library's flushes.
  const std::uint64_t needed = FolderSize(m_indexPath) + m_volume.NeededBytes(messagesLeft);
  m_volume.Observe(FreeBytesOnVolume(m_indexPath), m_job.stored);
  if (m_volume.FreeBytes() && *m_volume.FreeBytes() < needed) {
    RecordVolumeFull(needed);
    return false;
  }
  dialog.SetStatusText(kRebuildingStatus);
  dialog.ShowProgress();

  // What the job put so far is written, and the index is opened again as a reader for the copy.
  m_db->Flush();
  if (!m_db->Close() && !m_db->Repair(path)) {
    RecordDatabaseFailure(nullptr);
    return false;
  }
  if (!m_db->OpenReader(path)) {
    const int errorCode = m_db->LastErrorCode();
    if (m_db->Open(path)) m_db->SetInformer(this);
    m_job.failed = true;
    m_job.errorCode = errorCode;
    return false;
  }
  const int total = m_db->GetDocNum();
  dialog.SetProgressPos(0);
  dialog.SetProgressRange(static_cast<unsigned>(total));
  dialog.SetProgressStep(1);
  bool full = false;
  CVolumeWatch& volume = m_volume;
  char status[160];
  const CopyOutcome copy = CopyIntoRebuiltIndex(*m_db, folders, [&](unsigned copied, std::size_t draftBytes) {
    dialog.StepProgress();
    std::snprintf(status, sizeof status, "%s %u / %d", kRebuildingStatus, copied, total);
    dialog.SetStatusText(status);
    if (volume.CountText(draftBytes)) {
      volume.Observe(FreeBytesOnVolume(m_indexPath), m_job.stored);
      if (volume.IsFull()) {
        full = true;
        return false;
      }
    }
    dialog.YieldWhenDue();
    return !m_abort;  // an abort stops the copy here and the job at its next message
  });
  m_db->Close();
  bool swapped = false;
  if (copy.result == CopyOutcome::Result::kComplete) {
    // A search program may hold the index for a search; it lets go within a moment.
    for (int attempt = 0; attempt < kSwapAttempts && !(swapped = SwapInRebuiltIndex(folders)); ++attempt) {
      dialog.YieldToDialog();
    }
  }
  const bool reopened = m_db->Open(path);
  if (reopened) m_db->SetInformer(this);
  LogDiagnostic("rebuild: " + std::to_string(copy.copied) + " documents copied, " + std::to_string(copy.unsound) +
                " URIs without a document of their own left out" +
                (swapped ? "; the new index took the old one's place" : ""));
  if (full) {
    RecordVolumeFull(needed);
  } else if (copy.result == CopyOutcome::Result::kFailed) {
    m_job.failed = true;
    m_job.errorCode = copy.errorCode;
    if (copy.targetFailed) {
      volume.Observe(FreeBytesOnVolume(m_indexPath), m_job.stored);
      if (volume.IsFull()) RecordVolumeFull(needed);
    }
  } else if (copy.result == CopyOutcome::Result::kComplete && !swapped) {
    LogDiagnostic("the rebuilt index waits beside the index for the next job: another program holds the index");
  }
  if (!reopened) {
    RecordDatabaseFailure(nullptr);
    return false;
  }
  if (!swapped) return false;
  m_job.rebuilt = true;
  dialog.SetStatusText(kRebuiltStatus);
  dialog.ShowProgress();
  return true;
}

bool CCorvidex::CompleteInterruptedRebuild() {
  const RebuildFolders folders = RebuildFoldersOf(m_indexPath);
  if (!RemoveRebuildLeftovers(folders)) return true;
  // A job died after its rebuilt index was complete and before it took the index's place: the swap is finished.
  m_db->Close();
  const bool swapped = SwapInRebuiltIndex(folders);
  if (swapped) {
    m_job.rebuilt = true;
    LogDiagnostic("the rebuilt index that a job left took the old one's place: " + m_indexPath);
  }
  if (m_db->Open(m_indexPath.c_str())) return true;
  const std::string text =
      FormatOpenFailureMessage(m_indexPath, m_db->ErrorText(m_db->LastErrorCode()), m_db->LastErrorCode(), false);
  MessageBoxA(g_mainWindow, text.c_str(), kJobMessageCaption, MB_OK | MB_ICONERROR);
  return false;
}
