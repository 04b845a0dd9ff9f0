// corvidex-dialog-probe: launches the progress dialog in the situations a client can bring about and prints, one
// line each, the launch's result and what became of the thread:
//   <case> result=<launch result> fiber=<1 when the thread is a fiber afterwards> [own=<1 when it is still the
//   fiber the program made>] [second=<result of a command given while the job ran>]
// and at the end "boxes=<n>", the number of boxes the jobs showed. Every job here ends at once: the index path names
// this program's own file, where no database can be opened, and the job says so in a box, which the probe answers
// as a user would.
#include <windows.h>

#include <cstdio>
#include <string>

#include "dialog/fiber.h"
#include "plugin_module.h"

namespace {

int g_secondResult = 1;
int g_boxesAnswered = 0;

BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  char className[16] = {}, caption[32] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, caption, sizeof caption);
  if (IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0 && lstrcmpA(caption, "Corvidex") == 0) {
    ++g_boxesAnswered;
    PostMessageA(window, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

// Runs in every message loop of the thread, the boxes' own included.
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), &AnswerBox, 0); }

// A command that reaches the plug-in while its dialog is up (dispatched by the dialog's own message loop).
void CALLBACK SecondCommand(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  g_secondResult = g_progressDlg.LaunchPurgeJob(true);
}

void Report(const char* name, int result, const char* extra = "") {
  std::printf("%s result=%d fiber=%d%s\n", name, result, IsThreadAFiber() ? 1 : 0, extra);
  std::fflush(stdout);
}

}  // namespace

int main() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  g_corvidex.SetIndexPath(self);
  const HMODULE withTemplate = GetModuleHandleA(nullptr);  // this program carries the plug-in's resources
  const HMODULE withoutTemplate = GetModuleHandleA("kernel32.dll");
  SetTimer(nullptr, 0, 50, &AnswerBoxes);

  g_module = withoutTemplate;
  Report("no-dialog", g_progressDlg.LaunchIndexJob(false));

  g_module = withTemplate;
  Report("index", g_progressDlg.LaunchIndexJob(true));
  Report("purge", g_progressDlg.LaunchPurgeJob(false));

  SetTimer(nullptr, 0, 10, &SecondCommand);
  const int first = g_progressDlg.LaunchIndexJob(false);
  Report("busy", first, (" second=" + std::to_string(g_secondResult)).c_str());

  static int marker;
  void* const own = ConvertThreadToFiber(&marker);
  g_module = withoutTemplate;
  int result = g_progressDlg.LaunchIndexJob(false);
  Report("fiber-no-dialog", result, CurrentFiber() == own ? " own=1" : " own=0");
  g_module = withTemplate;
  result = g_progressDlg.LaunchIndexJob(false);
  Report("fiber-index", result, CurrentFiber() == own ? " own=1" : " own=0");
  std::printf("boxes=%d\n", g_boxesAnswered);
  return 0;
}
