// A job's way with an index that is damaged, locked, failing or on a full volume: repair it, say so, or stop and
// report, so that the client never waits on another program's lock and no failed job ends with a summary of
// success.
#include <windows.h>

#include <string>

#include "corvidex.h"
#include "index/index_census.h"
#include "index/index_files.h"
#include "index/index_open_failure.h"
#include "index/index_rebuild.h"
#include "jobs/job_messages.h"
#include "log/diagnostic_log.h"
#include "plugin_module.h"

bool CCorvidex::OpenIndexForJob() {
  const char* const path = m_indexPath.c_str();
  // A job that died between the renames of a rebuild left the index's folder missing: put it back before a
  // creating open makes an empty one there.
  if (RestoreIndexFolder(RebuildFoldersOf(m_indexPath))) LogDiagnostic("the index folder was restored: " + m_indexPath);
  // A writer before this job was killed, failed to write or had to repair the index (index/index_census.h).
  m_job.uncleanFound = FileExists(UncleanMarkOf(m_indexPath));
  m_volume = CVolumeWatch(FreeBytesOnVolume(m_indexPath));
  if (m_volume.IsFull()) {
    // Too little room for the library to create the index or to write what a job gives it: no attempt is made,
    // which could only leave a damaged index behind.
    RecordVolumeFull(m_volume.NeededBytes(0));
    ShowVolumeFull(false);
    return false;
  }
  if (m_db->Open(path)) return CompleteInterruptedRebuild();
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
      return CompleteInterruptedRebuild();
    }
    errorCode = m_db->LastErrorCode();
  }
  // The library reports a full disk as a damaged database; the user is told what it is.
  m_volume.Observe(FreeBytesOnVolume(m_indexPath), 0);
  if (m_volume.IsFull() && ClassifyOpenError(errorCode) != IndexOpenFailure::kBusy) {
    RecordVolumeFull(m_volume.NeededBytes(0));
    ShowVolumeFull(false);
    return false;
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
  // A put's own error: the lookups that asked whether a rebuild would help have set the handle's since.
  m_job.errorCode = messagePath ? m_db->LastPutErrorCode() : 0;
  if (m_job.errorCode == 0) m_job.errorCode = m_db->ErrorCode();
  if (m_job.errorCode == 0) m_job.errorCode = m_db->LastErrorCode();
  m_job.failedAt = messagePath ? messagePath : "";
  LogDiagnostic("the index failed to write: " + std::string(m_db->ErrorText(m_job.errorCode)) + " (" +
                std::to_string(m_job.errorCode) + ")" + (messagePath ? std::string(" at ") + messagePath : ""));
  if (!m_job.volumeFull) {
    m_volume.Observe(FreeBytesOnVolume(m_indexPath), m_job.stored);
    if (m_volume.IsFull()) RecordVolumeFull(m_volume.NeededBytes(0));
  }
}

void CCorvidex::RecordNotStored(const char* path, const char* utf8Path, int errorCode, const char* reason) {
  ++m_job.refused;
  const std::string why =
      reason ? std::string(reason) : std::string(m_db->ErrorText(errorCode)) + " (" + std::to_string(errorCode) + ")";
  LogDiagnostic(std::string("not stored: ") + (utf8Path ? utf8Path : path) + ": " + why);
  if (m_job.notStored.size() < kNotStoredNamedInSummary) m_job.notStored.push_back(std::string(path) + ": " + why);
}

bool CCorvidex::StopWhenVolumeFull(unsigned messagesLeft) {
  m_volume.Observe(FreeBytesOnVolume(m_indexPath), m_job.stored);
  if (!m_volume.IsFull()) return false;
  RecordVolumeFull(m_volume.NeededBytes(messagesLeft));
  return true;
}

void CCorvidex::RecordVolumeFull(std::uint64_t neededBytes) {
  if (m_job.volumeFull) return;
  m_job.volumeFull = true;
  m_job.freeBytes = m_volume.FreeBytes().value_or(0);
  m_job.neededBytes = neededBytes;
  LogDiagnostic("the volume of the index is nearly full: " + FormatMebibytes(m_job.freeBytes) + " free, about " +
                FormatMebibytes(neededBytes) + " needed: " + m_indexPath);
}

void CCorvidex::ShowJobFailure(bool countStored) {
  if (m_job.volumeFull) {
    ShowVolumeFull(countStored);
    return;
  }
  const std::string text = FormatJobFailureMessage(m_indexPath, m_job, m_db->ErrorText(m_job.errorCode), countStored);
  MessageBoxA(g_mainWindow, text.c_str(), kJobMessageCaption, MB_OK | MB_ICONERROR);
}

void CCorvidex::ShowVolumeFull(bool countStored) {
  const std::string text = FormatVolumeFullMessage(m_indexPath, m_job, countStored);
  MessageBoxA(g_mainWindow, text.c_str(), kJobMessageCaption, MB_OK | MB_ICONERROR);
}
