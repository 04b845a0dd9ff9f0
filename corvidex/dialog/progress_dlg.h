// The modal progress dialog behind which a job runs on a fiber of its own.
#pragma once

#include <windows.h>

#include "dialog/dialog_impl.h"
#include "dialog/dialog_observer.h"
#include "dialog/progress_state.h"
#include "resource.h"

// One static object, reused by every command. A launch creates the job fiber and runs the dialog modally; the
// dialog's timer hands the thread to the job, and the job hands it back at its yields. When the job has finished,
// the dialog ends and the launch returns. Everything runs on the client's user-interface thread.
class CProgressDlg4Fiber final : public DialogImpl<CProgressDlg4Fiber>,
                                 public CMessageFilter,
                                 public CIdleHandler,
                                 private IProgressControls {
 public:
  enum { IDD = IDD_PROGRESS };

  // Run the index or purge job of the plug-in on the client's current folder (and the folders below it when
  // withSubfolders is true). 0 once the job has ended; -1 when no job ran: the dialog or the job's fiber could not
  // be created, the thread could not be made a fiber, or a job is running already.
  int LaunchIndexJob(bool withSubfolders);
  int LaunchPurgeJob(bool withSubfolders);

  // What the running job shows. The job calls these on its fiber as often as it likes: they keep the state, and
  // the controls are brought up to date when the job names its next item (SetStatusText) at most once per
  // kPushPeriodMilliseconds of the job's time, and less often when updates are slow (each update of a control
  // repaints it at once, which can cost more than storing a message); at every yield; and by ShowProgress (the
  // end of each folder). A new folder's caption goes with the next of these, together with its message and bar, so
  // that what the dialog shows always belongs together; a folder that ends before that still shows its caption,
  // its last message and its full bar.
  void SetCaption(const char* text);
  void SetStatusText(const char* text);   // part 0 of the status bar
  void SetProgressRange(unsigned count);  // 0 to the low 16 bits of count
  void SetProgressPos(int position);
  void SetProgressStep(int step);
  void StepProgress();
  // Brings the controls up to date now (the end of a folder, a stage of the library that may take long).
  void ShowProgress();

  // Shows the progress, then gives the thread back to the dialog; the job resumes here once the dialog has handled
  // what was queued for it (input, painting) and its next timer tick has come.
  void YieldToDialog();
  // Yields when the job has had the thread for kYieldPeriodMilliseconds since it last resumed: the dialog then
  // answers the user (the abort button, moving the window) within that time, whatever a message costs. True when
  // it yielded.
  bool YieldWhenDue();
  bool YieldIsDue() const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnIdle() override;

  BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  int Launch(LPFIBER_START_ROUTINE routine, bool withSubfolders);
  LRESULT OnInitDialog();
  void OnTimer(UINT_PTR timerId);
  void OnCancel();
  static void CALLBACK IndexFiberProc(void* parameter);
  static void CALLBACK PurgeFiberProc(void* parameter);
  // Marks the job finished and hands the thread back for good.
  [[noreturn]] void FinishJob();
  void ShowProgressWhenDue();

  // IProgressControls: the dialog's own controls.
  void ShowCaption(const char* text) override;
  void ShowStatusText(const char* text) override;
  void ShowRange(unsigned high) override;
  void ShowPosition(int position) override;

  // A person sees the bar move and the status name the message being worked on; a few dozen updates a second are
  // all a screen shows. Paced updates take no more than about a hundredth of the job's time: where a repaint is
  // slow (a few milliseconds under some window systems) the pace drops to a few a second, and the forced updates of
  // each folder's end and of each yield stay within the job's budget for the dialog.
  static constexpr unsigned kPushPeriodMilliseconds = 40;
  static constexpr unsigned kPushCostFactor = 100;
  // Each yield costs at least a timer tick of the dialog's; a few a second keep the dialog answering at once.
  static constexpr unsigned kYieldPeriodMilliseconds = 400;

  HWND m_progressBar = nullptr;
  HWND m_statusBar = nullptr;
  UINT_PTR m_timerId = 257;
  // Milliseconds. The job runs from a tick; the tick that resumes it after a yield comes once the dialog's queue
  // holds no input or painting (a timer message is the last a queue gives), so the shortest period of the system
  // makes a yield cost no more than what the dialog has to do.
  UINT m_timerPeriod = USER_TIMER_MINIMUM;
  void* m_jobFiber = nullptr;     // the job's fiber while one is pending; owned by the launch
  void* m_dialogFiber = nullptr;  // the user-interface thread as a fiber; owned by the launch
  bool m_finished = false;        // set by the job fiber when its job has returned
  IFDialogObserver* m_observer = nullptr;
  bool m_running = false;  // a launch is under way; a second command is refused meanwhile
  CProgressState m_state;
  CPushPacer m_pacer{kPushPeriodMilliseconds, kPushCostFactor};
  unsigned m_resumedAt = 0;  // milliseconds (NowMilliseconds) when the job last got the thread
#ifdef CORVIDEX_TICK_STATS
  bool m_newFolderSinceYield = false;  // a folder began since the last yield (its wait is counted apart)
#endif
};
