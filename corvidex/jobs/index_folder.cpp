// The index job's work on one folder: every message becomes a document of the database.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "text/code_page.h"
#include "autoindex/folder_listing.h"
#include "autoindex/quiet_updater.h"
#include "corvidex.h"
#include "jobs/current_folder_guard.h"
#include "index/message_indexer.h"
#include "jobs/job_constants.h"
#include "jobs/job_stats.h"
#include "jobs/message_read_ahead.h"
#include "plugin_module.h"

namespace {

// The client's calls of the job, each timed as the client's share of the job in builds that measure it.
int MessageCount() {
  CORVIDEX_TIME_CLIENT;
  return g_edmax.EDA_GetMessageCount(0);
}

}  // namespace

bool CCorvidex::IndexMessage(CMessageIndexer& indexer, CodePageConverter& textConverter, const char* path,
                             const char* utf8Path, const std::string& text, unsigned messagesLeft) {
  auto index = [&] {
    // A decoded document is read from the client's bytes unconverted (8bit parts of other charsets are in them byte
    // for byte, and a conversion from code page 932 would spoil them); only an undecoded one asks for the text in
    // UTF-8.
    return indexer.Index(utf8Path, std::string_view(text),
                         [&] { return textConverter.Convert(text.c_str(), kClientCodePage, kUtf8CodePage); });
  };
  CMessageIndexer::Outcome outcome = index();
  if (outcome == CMessageIndexer::Outcome::kStored && m_externalReader && m_externalReader->Stopped()) {
    // Stop was clicked while a helper read one of the message's files: its document lacks that file's text but
    // carries the stamp of a whole one, which no later job would make again. Without it, the next job stores the
    // message anew.
    m_db->RemoveMessage(utf8Path);
    return std::exchange(m_yieldedInMessage, false);
  }
  const std::size_t textBytes = text.size();
  bool rebuildRan = false;
  const bool putFailed = outcome == CMessageIndexer::Outcome::kFailed;
  if ((putFailed || outcome == CMessageIndexer::Outcome::kRefused) && NeedsRebuild(utf8Path, putFailed)) {
    const int putError = m_db->LastPutErrorCode();
    rebuildRan = true;
    if (!RebuildIndex(messagesLeft, "the library cannot store a message in it")) {
      if (!m_job.Stopped()) RecordNotStored(path, utf8Path, putError);
      return true;
    }
    outcome = index();  // the job's own copy of the text
  }
  switch (outcome) {
    case CMessageIndexer::Outcome::kStored:
      ++m_job.stored;
      if (m_volume.CountText(textBytes)) StopWhenVolumeFull(messagesLeft);
      break;
    case CMessageIndexer::Outcome::kRefused:
      RecordNotStored(path, utf8Path, m_db->LastPutErrorCode());
      break;
    case CMessageIndexer::Outcome::kFailed:
      RecordDatabaseFailure(path);
      break;
    case CMessageIndexer::Outcome::kUnchanged:
    case CMessageIndexer::Outcome::kRemoved:
    case CMessageIndexer::Outcome::kSkipped:
      break;
  }
  // A helper that read an attached file yielded to the dialog too: what ran meanwhile may have opened a folder.
  return std::exchange(m_yieldedInMessage, false) || rebuildRan;
}

void CCorvidex::IndexFolderProc(char* path) {
  CProgressDlg4Fiber& dialog = g_progressDlg;
  const int count = MessageCount();
  dialog.SetProgressPos(0);
  dialog.SetProgressRange(static_cast<unsigned>(count));
  dialog.SetProgressStep(1);

  // The folder's every message was read and stored unless the loop below stops early; the quiet updates take its
  // listing from the job (they need not list it again to tell new mail after the job).
  bool complete = true;
  std::string ctxPath = path;
  CQuietUpdater* const quietUpdates = QuietUpdates();
  CFolderListing listing;
  if (count != 0) {
    dialog.SetCaption(path);
    const CCurrentFolderGuard folder(m_folderTree, path);  // before the enumeration writes over path
    CodePageConverter textConverter;                       // one growing buffer for all texts of the folder
    CMessageIndexer indexer(*m_db, m_skipUnchanged, m_documentFormat);
    indexer.SetExternalReader(m_externalReader.get());
    if (m_job.startedEmpty) indexer.AssumeNoneStored();  // each message is met once in a job
    char utf8Path[kUtf8PathSize];
    unsigned done = 0;
    // The enumeration writes every path over the path buffer.
    CMessageReadAhead messages(path, [&dialog] { return dialog.YieldIsDue(); });
    while (const AheadMessage* message = messages.Next()) {
      const char* const messagePath = message->path.c_str();
      ++done;
      if (quietUpdates) listing.Add(messagePath, message->cursor);
      if (message->read) {
        // A path that cannot be converted whole is left out rather than stored under a cut or empty URI.
        if (ConvertCodePage(messagePath, kClientCodePage, utf8Path, kUtf8CodePage, sizeof utf8Path) > 1) {
          const unsigned left = static_cast<unsigned>(count) > done ? static_cast<unsigned>(count) - done : 0;
          if (IndexMessage(indexer, textConverter, messagePath, utf8Path, message->text, left)) {
            // A rebuild ran behind the dialog with a bar of its own, and what ran meanwhile may have opened
            // another folder.
            dialog.SetProgressRange(static_cast<unsigned>(count));
            dialog.SetProgressPos(static_cast<int>(done - 1));
            if (!folder.Reclaim()) {
              m_job.unfinishedFolders.push_back(folder.CtxPath());
              complete = false;
              break;
            }
          }
        } else {
          const std::string reason =
              "its path has no UTF-8 form of at most " + std::to_string(kUtf8PathSize - 1) + " bytes";
          RecordNotStored(messagePath, nullptr, 0, reason.c_str());
        }
      }
      // A failed database fails every later put too; a full volume leaves room only for the final flush.
      if (m_job.Stopped()) {
        complete = false;
        break;
      }
      dialog.StepProgress();
      dialog.SetStatusText(messagePath);
      // What ran during a yield may have opened another folder; the enumeration goes on only in this one.
      if (dialog.YieldWhenDue() && !folder.Reclaim()) {
        m_job.unfinishedFolders.push_back(folder.CtxPath());
        complete = false;
        break;
      }
      if (TakeAbortRequest()) {
        complete = false;
        break;
      }
    }
  }
  if (complete) {
    if (quietUpdates) quietUpdates->KeepJobListing(ctxPath, std::move(listing));
    m_job.checkedFolders.push_back(std::move(ctxPath));
  }
  // The folder's final count is shown whatever the pace. The status keeps naming the last message until the next
  // folder begins: clearing it here would cost one more repaint a folder for nothing a person could read.
  dialog.ShowProgress();
  dialog.YieldWhenDue();
}
