/*
 * Holds the quiet updates off for a menu job: the constructor suspends them until their writer
 * lets the index go, yielding to the progress dialog meanwhile, and the destructor resumes them.
 */
#include "autoindex/quiet_update_suspension.h"

#include "autoindex/quiet_updater.h"
#include "plugin_module.h"

namespace {
// インデックスの自動更新を待っています...
constexpr const char kWaitingStatus[] =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xCC\x8E\xA9\x93\xAE\x8DX\x90V\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82"
    "\xA2\x82\xDC\x82\xB7...";
}  // namespace

CQuietUpdateSuspension::CQuietUpdateSuspension(CQuietUpdater* updater) : m_updater(updater) {
  if (!m_updater) return;
  // The status text is set on the first yield only, while the dialog is yielded to on every call.
  bool told = false;
  m_updater->SuspendForJob([&told] {
    if (!told) {
      g_progressDlg.SetStatusText(kWaitingStatus);
      told = true;
    }
    g_progressDlg.YieldToDialog();
  });
}

CQuietUpdateSuspension::~CQuietUpdateSuspension() {
  // A null updater suspended nothing, so there is nothing to resume.
  if (m_updater) m_updater->ResumeAfterJob();
}
