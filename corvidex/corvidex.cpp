/*
 * Builds the plug-in's object with its database and creates the quiet updater once, on demand. It
 * answers the progress dialog: the abort button sets a flag that the job takes and clears, and the
 * flush and close stages show at once.
 */
#include "corvidex.h"

#include "autoindex/quiet_updater.h"
#include "plugin_module.h"

CCorvidex::CCorvidex() : m_db(std::make_unique<CEstraierDb>()) {}

CCorvidex::~CCorvidex() = default;

CQuietUpdater& CCorvidex::EnableQuietUpdates(HWND mainWindow) {
  // Later calls return the same updater, so settings changed afterwards do not reach it.
  if (!m_quietUpdates)
    m_quietUpdates = std::make_unique<CQuietUpdater>(mainWindow, m_indexPath, m_skipUnchanged, m_documentFormat,
                                                     m_db->KeepsConversationLinks());
  return *m_quietUpdates;
}

int CCorvidex::OnDialogCommand(int code) {
  if (code == 1) m_abort = true;
  return code - 1;
}

void CCorvidex::OnInform(const char*, int stage) {
  // Each stage may take long: it is shown at once, not at the job's next update.
  switch (stage) {
    case kFlushingStage:
      g_progressDlg.SetStatusText("flushing...");
      g_progressDlg.ShowProgress();
      break;
    case kClosingStage:
      g_progressDlg.SetStatusText("closing...");
      g_progressDlg.ShowProgress();
      break;
  }
}

bool CCorvidex::TakeAbortRequest() {
  const bool requested = m_abort;
  m_abort = false;
  return requested;
}
