// The index job's work on one folder: every message becomes a document of the database.
#include <windows.h>

#include <string_view>

#include "text/code_page.h"
#include "corvidex.h"
#include "jobs/current_folder_guard.h"
#include "index/message_indexer.h"
#include "jobs/job_constants.h"
#include "jobs/job_stats.h"
#include "plugin_module.h"

namespace {

// The client's calls of the job, each timed as the client's share of the job in builds that measure it.
int MessageCount() {
  CORVIDEX_TIME_CLIENT;
  return g_edmax.EDA_GetMessageCount(0);
}

int NextMessagePath(int cursor, char* path) {
  CORVIDEX_TIME_CLIENT;
  return g_edmax.EDA_GetNextMessagePath(cursor, path, 0);
}

const char* MessageText(const char* path) {
  CORVIDEX_TIME_CLIENT;
  return g_edmax.EDA_GetMessage(path);
}

void ReleaseMessageText() {
  CORVIDEX_TIME_CLIENT;
  g_edmax.EDA_ReleaseEdmaxBuffer();
}

}  // namespace

void CCorvidex::CountPut(CMessageIndexer::Outcome outcome, const char* path) {
  switch (outcome) {
    case CMessageIndexer::Outcome::kStored:
      ++m_job.stored;
      break;
    case CMessageIndexer::Outcome::kRefused:
      ++m_job.refused;
      break;
    case CMessageIndexer::Outcome::kFailed:
      RecordDatabaseFailure(path);
      break;
    case CMessageIndexer::Outcome::kUnchanged:
    case CMessageIndexer::Outcome::kRemoved:
    case CMessageIndexer::Outcome::kSkipped:
      break;
  }
}

void CCorvidex::IndexFolderProc(char* path) {
  CProgressDlg4Fiber& dialog = g_progressDlg;
  const int count = MessageCount();
  dialog.SetProgressPos(0);
  dialog.SetProgressRange(static_cast<unsigned>(count));
  dialog.SetProgressStep(1);

  if (count != 0) {
    dialog.SetCaption(path);
    const CCurrentFolderGuard folder(m_folderTree, path);  // before the enumeration writes over path
    CodePageConverter textConverter;                       // one growing buffer for all texts of the folder
    CMessageIndexer indexer(*m_db, m_skipUnchanged, m_documentFormat);
    char utf8Path[kUtf8PathSize];
    // Each call writes the next message path over the path buffer.
    for (int cursor = NextMessagePath(-1, path); cursor != -1; cursor = NextMessagePath(cursor, path)) {
      path[kEdmaxPathBufferSize - 1] = '\0';
      if (const char* text = MessageText(path)) {
        // A path that cannot be converted whole is left out rather than stored under a cut or empty URI.
        if (ConvertCodePage(path, kClientCodePage, utf8Path, kUtf8CodePage, sizeof utf8Path) > 1) {
          // A decoded document is read from the client's bytes unconverted (8bit parts of other charsets are in
          // them byte for byte, and a conversion from code page 932 would spoil them); only an undecoded one asks
          // for the text in UTF-8.
          CountPut(indexer.Index(utf8Path, std::string_view(text),
                                 [&] { return textConverter.Convert(text, kClientCodePage, kUtf8CodePage); }),
                   path);
        }
        ReleaseMessageText();
      }
      if (m_job.failed) break;  // every later put would fail too
      dialog.StepProgress();
      dialog.SetStatusText(path);
      // What ran during a yield may have opened another folder; the enumeration goes on only in this one.
      if (dialog.YieldWhenDue() && !folder.Reclaim()) {
        m_job.unfinishedFolders.push_back(folder.CtxPath());
        break;
      }
      if (TakeAbortRequest()) break;
    }
  }
  // The folder's final count is shown whatever the pace. The status keeps naming the last message until the next
  // folder begins: clearing it here would cost one more repaint a folder for nothing a person could read.
  dialog.ShowProgress();
  dialog.YieldWhenDue();
}
