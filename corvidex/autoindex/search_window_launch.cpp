/*
 * Opens the search window for the plug-in. A window already open is found by its class, restored
 * if minimized and brought forward. Otherwise the finder beside the plug-in's module is started
 * with the index path, and the call waits briefly for it to become ready. A start that fails is
 * reported in a message box with the system's text for the error.
 */
#include "autoindex/search_window_launch.h"

#include <string>
#include <vector>

#include "text/code_page.h"

namespace {

constexpr wchar_t kSearchWindowClass[] = L"CorvidexFinderWindow";  // the class that corvidex-finder registers
constexpr wchar_t kSearchWindowProgram[] = L"corvidex-finder.exe";
constexpr DWORD kWindowWaitMilliseconds = 5000;
// Corvidex の検索ウィンドウ corvidex-finder.exe を開けません:
constexpr const char kCannotStartText[] =
    "Corvidex \x82\xCC\x8C\x9F\x8D\xF5\x83\x45\x83\x42\x83\x93\x83h\x83\x45 corvidex-finder.exe "
    "\x82\xF0\x8AJ\x82\xAF\x82"
    "\xDC\x82\xB9\x82\xF1:";

// Builds the finder's path from the module's own file name. A result that fills the whole buffer
// may be cut short, so the buffer doubles and the call is repeated; a zero result gives an empty
// path.
std::wstring ProgramBeside(HMODULE module) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      std::wstring folder(path.data(), length);
      const std::size_t slash = folder.find_last_of(L"\\/");
      // Keeps the folder with its trailing separator; a name with no separator leaves only the
      // program's bare name.
      folder.resize(slash == std::wstring::npos ? 0 : slash + 1);
      return folder + kSearchWindowProgram;
    }
    path.resize(path.size() * 2);
  }
}

// A command-line argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote: there they are doubled, and one more escapes the
    // quote itself, so a\"b becomes "a\\\"b".
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled so that they do not escape the closing quote.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

void ReportCannotStart(HWND owner, const std::wstring& program, DWORD error) {
  // The message text is held in the system code page and widened before the program path is
  // appended.
  std::wstring text = WideFromSystemCodePage(kCannotStartText) + L"\n" + program;
  wchar_t* message = nullptr;
  if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr) &&
      message) {
    text += L"\n";
    text += message;
    LocalFree(message);
  }
  MessageBoxW(owner, text.c_str(), L"Corvidex", MB_OK | MB_ICONERROR);
}

}  // namespace

bool OpenSearchWindow(HMODULE module, const std::string& indexPath, HWND owner) {
  if (HWND open = FindWindowW(kSearchWindowClass, nullptr)) {
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    return true;
  }
  const std::wstring program = ProgramBeside(module);
  std::wstring commandLine = Quoted(program) + L" --index " + Quoted(WideFromSystemCodePage(indexPath));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (program.empty() || !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &process)) {
    ReportCannotStart(owner, program, GetLastError());
    return false;
  }
  // The new window may take the foreground from the client, whose menu started it.
  AllowSetForegroundWindow(process.dwProcessId);
  // The wait's result is ignored: a timeout or a failed wait still counts as a successful start.
  WaitForInputIdle(process.hProcess, kWindowWaitMilliseconds);
  // Both handles from CreateProcessW are closed here; the started process keeps running on its
  // own.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
