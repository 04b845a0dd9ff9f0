// A test plug-in for the stand-in client that interrupts, once, what the client is busy with, as other software
// may: a program that writes a request to Pickwire's pipe, or another plug-in that opens a folder.
//
// The cue, from the environment:
//   INTERRUPT_AT_STATUS=n       part 0 of a status bar is set for the n-th time (an index job's progress dialog
//                               shows each message path there)
//   INTERRUPT_AT_BOX=caption    a message box with this caption appears
// What it does when the client's message loop next takes a message after the cue (so, in a job, while the job has
// yielded to its dialog, before the dialog resumes it; at a box, while the box is up), every action that is set, in
// this order:
//   INTERRUPT_PIPE_REQUEST=hex  writes these bytes to Pickwire's pipe in one write, as pickwire-send does
//   INTERRUPT_OPEN_FOLDER=path  runs the client's macro "OpenThisFolder(path);" (a folder below Account\)
//   INTERRUPT_REFUSE_RESELECT=1 afterwards the folder tree refuses the next selection made with TVM_SELECTITEM
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace {

using RunMacroFunction = int(__cdecl*)(const char* statement);
using GetStaticWindowsFunction = int(__cdecl*)(HWND*, HWND*, HWND*, HWND*, HWND*);

HHOOK g_cueHook = nullptr;
HHOOK g_loopHook = nullptr;
bool g_cued = false;
long g_statusCue = 0;
long g_statusSeen = 0;
std::string g_boxCue;
bool g_done = false;
HWND g_folderTree = nullptr;
WNDPROC g_treeProcedure = nullptr;
bool g_refuseNextSelection = false;

std::string Environment(const char* name) {
  char value[4096] = {};
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

template <typename Function>
Function ClientFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name)));
}

LRESULT CALLBACK RefusingTreeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TVM_SELECTITEM && g_refuseNextSelection) {
    g_refuseNextSelection = false;
    return FALSE;
  }
  return CallWindowProcA(g_treeProcedure, window, message, wParam, lParam);
}

void WritePipeRequest(const std::string& request) {
  const HANDLE pipe = CreateFileA("\\\\.\\pipe\\PickwirePipe", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), &written, nullptr);
  CloseHandle(pipe);
}

void Interrupt() {
  const std::string request = FromHex(Environment("INTERRUPT_PIPE_REQUEST"));
  if (!request.empty()) WritePipeRequest(request);
  const std::string folder = Environment("INTERRUPT_OPEN_FOLDER");
  if (!folder.empty()) {
    if (const auto runMacro = ClientFunction<RunMacroFunction>("EDA_RunMacro")) {
      runMacro(("OpenThisFolder(" + folder + ");").c_str());
    }
  }
  if (Environment("INTERRUPT_REFUSE_RESELECT") == "1" && g_folderTree) {
    g_treeProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(g_folderTree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingTreeProcedure)));
    g_refuseNextSelection = true;
  }
}

bool HasClass(HWND window, const char* wanted) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpiA(name, wanted) == 0;
}

bool IsCue(const CWPSTRUCT& message) {
  if (message.message == SB_SETTEXTA && LOBYTE(message.wParam) == 0 && g_statusCue > 0 &&
      HasClass(message.hwnd, STATUSCLASSNAMEA)) {
    return ++g_statusSeen == g_statusCue;
  }
  // A box has its caption once it is activated (a message box sets it while it initialises).
  if (message.message == WM_ACTIVATE && LOWORD(message.wParam) != WA_INACTIVE && !g_boxCue.empty() &&
      HasClass(message.hwnd, "#32770")) {
    char caption[256] = {};
    GetWindowTextA(message.hwnd, caption, sizeof caption);
    return g_boxCue == caption;
  }
  return false;
}

LRESULT CALLBACK WatchForCue(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && !g_cued && IsCue(*reinterpret_cast<const CWPSTRUCT*>(lParam))) g_cued = true;
  return CallNextHookEx(g_cueHook, code, wParam, lParam);
}

LRESULT CALLBACK WatchTheLoop(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE && g_cued && !g_done) {
    g_done = true;
    Interrupt();
  }
  return CallNextHookEx(g_loopHook, code, wParam, lParam);
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl EDH_OnHandleEvent(int, int hID, int, void*) {
  if (hID == 1000 && !g_cueHook) {
    g_statusCue = std::strtol(Environment("INTERRUPT_AT_STATUS").c_str(), nullptr, 10);
    g_boxCue = Environment("INTERRUPT_AT_BOX");
    HWND scratch = nullptr;
    if (const auto getWindows = ClientFunction<GetStaticWindowsFunction>("EDA_GetStaticWindows")) {
      getWindows(&scratch, &g_folderTree, &scratch, &scratch, &scratch);
    }
    g_cueHook = SetWindowsHookExA(WH_CALLWNDPROC, &WatchForCue, nullptr, GetCurrentThreadId());
    g_loopHook = SetWindowsHookExA(WH_GETMESSAGE, &WatchTheLoop, nullptr, GetCurrentThreadId());
  }
  return 0;
}

extern "C" __declspec(dllexport) int __cdecl EDH_OnCmdProc(int, int) { return 0; }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    if (g_cueHook) UnhookWindowsHookEx(g_cueHook);
    if (g_loopHook) UnhookWindowsHookEx(g_loopHook);
    if (g_treeProcedure && IsWindow(g_folderTree)) {
      SetWindowLongPtrA(g_folderTree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProcedure));
    }
  }
  return TRUE;
}
