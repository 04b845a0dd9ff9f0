#include "dialog/progress_dlg.h"

#include <commctrl.h>

#include <cstdint>

#include "dialog/fiber.h"
#include "jobs/job_stats.h"
#include "plugin_module.h"

namespace {

// Milliseconds of the performance counter, wrapping as a tick count does. The tick count itself may lag behind by
// far more than the dialog's pace under some systems' schedulers.
unsigned NowMilliseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<unsigned>(static_cast<unsigned long long>(now.QuadPart) * 1000u /
                               static_cast<unsigned long long>(frequency.QuadPart));
}

}  // namespace

int CProgressDlg4Fiber::LaunchIndexJob(bool withSubfolders) { return Launch(&IndexFiberProc, withSubfolders); }

int CProgressDlg4Fiber::LaunchPurgeJob(bool withSubfolders) { return Launch(&PurgeFiberProc, withSubfolders); }

int CProgressDlg4Fiber::Launch(LPFIBER_START_ROUTINE routine, bool withSubfolders) {
  // The modal dialog disables only its owner, so the client may still send a command while a job runs (from
  // another window, or from the job's own summary box). One job at a time.
  if (m_running) return -1;

  // The template's progress bar and the status bar are common controls.
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);

  // Both fibers belong to this launch: on every way out the job fiber is deleted and the thread is a thread again
  // (unless it was a fiber before we came).
  ThreadAsFiber thread;
  if (!thread.Get()) return -1;
  OwnedFiber job(routine, reinterpret_cast<void*>(static_cast<std::intptr_t>(withSubfolders ? 1 : 0)));
  if (!job.Get()) return -1;

  m_running = true;
  m_observer = &g_corvidex;
  m_dialogFiber = thread.Get();
  m_jobFiber = job.Get();
  m_finished = false;
  m_state.Reset();
  m_pacer.MakeDue();
#ifdef CORVIDEX_TICK_STATS
  CurrentJobStats() = JobStats{};
#endif

  const INT_PTR result = DoModal(g_module, GetActiveWindow());

  m_jobFiber = nullptr;
  m_dialogFiber = nullptr;
  m_progressBar = nullptr;
  m_statusBar = nullptr;
  m_running = false;
  return result == -1 ? -1 : 0;
}

BOOL CProgressDlg4Fiber::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_INITDIALOG:
      result = OnInitDialog();
      return TRUE;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:  // Enter: the dialog has nothing to confirm
          return TRUE;
        case IDCANCEL:  // the abort button, Esc and the close box
          OnCancel();
          return TRUE;
      }
      break;
  }
  return FALSE;
}

LRESULT CProgressDlg4Fiber::OnInitDialog() {
  m_statusBar =
      CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0, m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRESS_STATUS_BAR)), g_module, nullptr);
  m_progressBar = GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
  SendMessageA(m_progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
  SendMessageA(m_progressBar, PBM_SETPOS, 0, 0);
  // The job starts at the first tick, once the dialog is on the screen.
  SetTimer(m_hWnd, m_timerId, m_timerPeriod, nullptr);
  return TRUE;
}

void CProgressDlg4Fiber::OnTimer(UINT_PTR timerId) {
  if (!m_jobFiber) {
    KillTimer(m_hWnd, timerId);
    return;
  }
  // A modal loop of the job itself (its summary box) dispatches our ticks on the job fiber: nothing to hand over.
  if (CurrentFiber() == m_jobFiber) return;

  m_resumedAt = NowMilliseconds();
  SwitchToFiber(m_jobFiber);  // back here when the job yields or has finished

  if (m_finished) {
    m_finished = false;
    m_jobFiber = nullptr;  // the launch deletes it once the dialog has ended
    EndDialog(0);
    KillTimer(m_hWnd, timerId);
  }
}

void CProgressDlg4Fiber::OnCancel() {
  // The dialog stays open: the job sees the request at its next item and ends when it is ready.
  if (m_observer) m_observer->OnDialogCommand(1);
}

BOOL CProgressDlg4Fiber::PreTranslateMessage(MSG* msg) { return IsDialogMessageA(m_hWnd, msg); }

BOOL CProgressDlg4Fiber::OnIdle() { return FALSE; }

void CProgressDlg4Fiber::SetCaption(const char* text) {
  m_state.SetCaption(text);
  // A new folder names none of its messages yet: the last folder's must not show under its caption. A folder with
  // messages names one before the next update, so this costs no repaint there.
  m_state.SetStatusText("");
#ifdef CORVIDEX_TICK_STATS
  m_newFolderSinceYield = true;
#endif
}

void CProgressDlg4Fiber::SetStatusText(const char* text) {
  m_state.SetStatusText(text);
  ShowProgressWhenDue();
}

void CProgressDlg4Fiber::SetProgressRange(unsigned count) { m_state.SetRange(count); }

void CProgressDlg4Fiber::SetProgressPos(int position) { m_state.SetPosition(position); }

void CProgressDlg4Fiber::SetProgressStep(int step) { m_state.SetStep(step); }

void CProgressDlg4Fiber::StepProgress() { m_state.Step(); }

void CProgressDlg4Fiber::ShowProgressWhenDue() {
  if (m_pacer.IsDue(NowMilliseconds())) ShowProgress();
}

void CProgressDlg4Fiber::ShowProgress() {
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceCounter(&start);
  {
    CORVIDEX_TIME_DIALOG;
    if (m_hWnd) m_state.PushTo(*this);
  }
  QueryPerformanceCounter(&end);
  QueryPerformanceFrequency(&frequency);
  // The push's cost to a fraction of a millisecond: whole milliseconds would make a 1.9 ms push count as 1.
  m_pacer.Pushed(NowMilliseconds(),
                 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
}

void CProgressDlg4Fiber::ShowCaption(const char* text) { SetWindowTextA(m_hWnd, text); }

void CProgressDlg4Fiber::ShowStatusText(const char* text) {
  SendMessageA(m_statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

void CProgressDlg4Fiber::ShowRange(unsigned high) {
  SendMessageA(m_progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, high & 0xFFFF));
}

void CProgressDlg4Fiber::ShowPosition(int position) { SendMessageA(m_progressBar, PBM_SETPOS, position, 0); }

void CProgressDlg4Fiber::YieldToDialog() {
  ShowProgress();
  {
#ifdef CORVIDEX_TICK_STATS
    ++CurrentJobStats().yields;
    const unsigned ran = NowMilliseconds() - m_resumedAt;
    if (ran > CurrentJobStats().longestRunMilliseconds) CurrentJobStats().longestRunMilliseconds = ran;
    double wait = 0;
    {
      StopWatch tickWait(wait);
      SwitchToFiber(m_dialogFiber);
    }
    CurrentJobStats().tickWaitMilliseconds += wait;
    if (m_newFolderSinceYield) CurrentJobStats().newFolderWaitMilliseconds += wait;
    m_newFolderSinceYield = false;
#else
    SwitchToFiber(m_dialogFiber);
#endif
  }
  // The time the dialog had the thread is not the job's: the period starts anew.
  m_pacer.Restart(NowMilliseconds());
}

bool CProgressDlg4Fiber::YieldIsDue() const { return NowMilliseconds() - m_resumedAt >= kYieldPeriodMilliseconds; }

bool CProgressDlg4Fiber::YieldWhenDue() {
  if (!YieldIsDue()) return false;
  YieldToDialog();
  return true;
}

void CProgressDlg4Fiber::FinishJob() {
  m_finished = true;
  SwitchToFiber(m_dialogFiber);
  // The dialog deletes this fiber without ever switching back to it.
  for (;;) SwitchToFiber(m_dialogFiber);
}

// An exception must not leave a fiber routine (that ends the process); a job that fails ends like one whose
// database cannot be opened.
void CALLBACK CProgressDlg4Fiber::IndexFiberProc(void* parameter) {
  try {
    g_corvidex.IndexFolder(parameter != nullptr);
  } catch (...) {
  }
  g_progressDlg.FinishJob();
}

void CALLBACK CProgressDlg4Fiber::PurgeFiberProc(void* parameter) {
  try {
    g_corvidex.PurgeFolder(parameter != nullptr);
  } catch (...) {
  }
  g_progressDlg.FinishJob();
}
