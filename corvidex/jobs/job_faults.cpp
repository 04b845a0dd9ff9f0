// A job's way with an index that is damaged, locked or failing: repair it, say so, or stop and report, so that the
// client never waits on another program's lock and no failed job ends with a summary of success.
#include <windows.h>

#include <string>

#include "corvidex.h"
#include "index/index_open_failure.h"
#include "jobs/job_messages.h"
#include "plugin_module.h"

bool CCorvidex::OpenIndexForJob() {
  const char* const path = m_indexPath.c_str();
  if (m_db->Open(path)) return true;
  int errorCode = m_db->LastErrorCode();
  bool repairTried = false;
  // A job that was killed leaves the index unusable for everyone until it is repaired; what it had flushed stays.
  if (ClassifyOpenError(errorCode) == IndexOpenFailure::kDamaged) {
    repairTried = true;
    g_progressDlg.SetStatusText(kRepairingStatus);
    g_progressDlg.ShowProgress();  // a repair may take long: the status is up before it starts
    if (m_db->Repair(path) && m_db->Open(path)) {
      m_job.repaired = true;
      g_progressDlg.SetStatusText(kRepairedStatus);
      g_progressDlg.YieldToDialog();  // the status stays up for a tick before the first folder's
      return true;
    }
    errorCode = m_db->LastErrorCode();
  }
  const std::string text =
      ClassifyOpenError(errorCode) == IndexOpenFailure::kBusy
          ? FormatIndexBusyMessage(m_indexPath)
          : FormatOpenFailureMessage(m_indexPath, m_db->ErrorText(errorCode), errorCode, repairTried);
  const UINT icon = ClassifyOpenError(errorCode) == IndexOpenFailure::kBusy ? MB_ICONWARNING : MB_ICONERROR;
  MessageBoxA(g_mainWindow, text.c_str(), kJobMessageCaption, MB_OK | icon);
  return false;
}

void CCorvidex::RecordDatabaseFailure(const char* messagePath) {
  if (m_job.failed) return;  // the first failure is the one to report
  m_job.failed = true;
  m_job.errorCode = m_db->ErrorCode();
  if (m_job.errorCode == 0) m_job.errorCode = m_db->LastErrorCode();
  m_job.failedAt = messagePath ? messagePath : "";
}

void CCorvidex::ShowJobFailure(bool countStored) {
  const std::string text = FormatJobFailureMessage(m_indexPath, m_job, m_db->ErrorText(m_job.errorCode), countStored);
  MessageBoxA(g_mainWindow, text.c_str(), kJobMessageCaption, MB_OK | MB_ICONERROR);
}
