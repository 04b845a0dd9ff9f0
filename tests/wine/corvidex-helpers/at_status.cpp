// Test plug-ins for the stand-in client, built twice from this file. Each watches the status bars of the client's
// thread and, when part 0 of one is set for the n-th time (n from its environment variable; 0 or absent: never),
// acts in the middle of whatever the job is doing:
//   CancelAtStatus.dll (CANCEL_AT_STATUS): posts the cancel button's click to the status bar's dialog. The click is
//     seen when the dialog next has the thread, as a user's would be. The hook then holds the thread for longer than
//     a job runs between two yields, so that the job yields right after the message it is working on, however fast
//     messages go.
//   KillAtStatus.dll (KILL_AT_STATUS): ends the client's process at once, as when the client is killed.
// With <variable>_TEXT set as well, only status texts that hold that text (ASCII) are counted: the n-th status of one
// stage of a job, such as the rebuild of an index.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>

namespace {

#if defined(KILL_AT_STATUS)
constexpr char kCueVariable[] = "KILL_AT_STATUS";
constexpr char kCueTextVariable[] = "KILL_AT_STATUS_TEXT";
#else
constexpr char kCueVariable[] = "CANCEL_AT_STATUS";
constexpr char kCueTextVariable[] = "CANCEL_AT_STATUS_TEXT";
constexpr DWORD kHoldMilliseconds = 1000;
#endif

HHOOK g_hook = nullptr;
long g_target = 0;
long g_seen = 0;
char g_cueText[128] = {};  // empty: every status text counts

bool IsStatusBar(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpiA(name, STATUSCLASSNAMEA) == 0;
}

void Act(HWND statusBar) {
#if defined(KILL_AT_STATUS)
  static_cast<void>(statusBar);
  TerminateProcess(GetCurrentProcess(), 9);
#else
  const HWND dialog = GetParent(statusBar);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  Sleep(kHoldMilliseconds);
#endif
}

bool HoldsCueText(const char* text) { return !g_cueText[0] || (text && std::strstr(text, g_cueText)); }

LRESULT CALLBACK WatchStatusTexts(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message->message == SB_SETTEXTA && LOBYTE(message->wParam) == 0 && IsStatusBar(message->hwnd) &&
        HoldsCueText(reinterpret_cast<const char*>(message->lParam)) && ++g_seen == g_target) {
      Act(message->hwnd);
    }
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl EDH_OnHandleEvent(int, int hID, int, void*) {
  if (hID == 1000 && !g_hook) {
    char value[32] = {};
    if (GetEnvironmentVariableA(kCueVariable, value, sizeof value)) g_target = std::strtol(value, nullptr, 10);
    GetEnvironmentVariableA(kCueTextVariable, g_cueText, sizeof g_cueText);
    g_hook = SetWindowsHookExA(WH_CALLWNDPROC, &WatchStatusTexts, nullptr, GetCurrentThreadId());
  }
  return 0;
}

extern "C" __declspec(dllexport) int __cdecl EDH_OnCmdProc(int, int) { return 0; }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && g_hook) UnhookWindowsHookEx(g_hook);
  return TRUE;
}
