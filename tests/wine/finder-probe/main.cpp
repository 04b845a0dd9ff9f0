// finder-probe: runs commands against the corvidex-finder window on this desktop, one after another, and prints
// what they read in UTF-8, one line each. Exit code 0 when every command succeeded, 1 when one failed (the line
// "error\t<what>" says which), 2 for a wrong command line.
//
//   wait-window <seconds>            until the window exists
//   type <text>                      WM_CHAR for each character of text to the search box
//   set <control id> <text>          WM_SETTEXT to a control (the fields change as if typed)
//   key <control id> <virtual key>   a key press posted to a control (through the window's message loop)
//   key-focused <virtual key>        a key press posted to the control that has the focus
//   chord <modifier key> <key>       the window brought to the front, then a key pressed with a modifier (Control,
//                                    Alt) held, as input of the system (posted keys carry no modifier state)
//   focus                            prints "focus\t<control id of the focused control, or 0>"
//   click <control id>               a click on a button
//   click-heading <column>           a mouse click on a heading of the hit list (from 0)
//   wait-sort <column> <up|down> <seconds>  until that heading carries the sort arrow so (the window put it there
//                                    when it began the search in that order)
//   double-click-row <row>           a double click on a row of the hit list (from 0)
//   wait-status <text> <seconds>     until the status line holds text; prints "status\t<status line>"
//   status                           prints "status\t<status line>"
//   wait-text <control id> <text> <seconds>  until the control's text holds text; prints "text\t<its text>", line
//                                    ends as |, tabs as spaces
//   wait-help <seconds>              until a dialog of the window shows; prints "help\t<caption>\t<its texts>",
//                                    the texts of its static controls joined by |, line ends as |, tabs as spaces
//   close-help                       presses the dialog's OK and waits until it is gone
//   rows                             prints "row\t<cell>\t<cell>..." for every row of the hit list
//   selected                         prints "selected\t<index of the selected row, or -1>"
//   list-rows <control id>           the same as rows and selected for another list view of the window (the
//                                    conversation)
//   preview                          prints "preview\t<text>", marked characters between [[ and ]], line ends as |
//   sleep <milliseconds>             waits (longer than the window's pause after typing, so that its search ran)
//   placement                        prints "placement\t<left>\t<top>\t<width>\t<height>\t<column widths>"
//                                    (the widths separated by commas)
//   close                            closes the window and waits until it is gone
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "finder_controls.h"
#include "remote_memory.h"

namespace {

using namespace corvidex_finder;

HWND g_window = nullptr;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool Fail(const std::string& what) {
  Print("error\t" + what);
  return false;
}

HWND Control(int id) { return GetDlgItem(g_window, id); }

std::wstring TextOf(HWND window) {
  wchar_t text[4096] = L"";
  SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  return text;
}

bool WaitWindow(double seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (!(g_window = FindWindowW(kFinderWindowClass, nullptr))) {
    if (GetTickCount64() > deadline) return Fail("no window");
    Sleep(100);
  }
  return true;
}

bool NeedWindow() { return g_window || WaitWindow(0) ? true : Fail("no window"); }

// The text on one line of the output: line ends as |, tabs as spaces.
std::string OneLine(const std::wstring& text) {
  std::wstring line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    line += (text[i] == L'\r' || text[i] == L'\n') ? L'|' : text[i] == L'\t' ? L' ' : text[i];
  }
  return Utf8(line);
}

// Waits until the control's text holds wanted and prints "<what>\t<the text>".
bool WaitText(int id, const char* what, const std::wstring& wanted, double seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    const std::wstring text = TextOf(Control(id));
    if (text.find(wanted) != std::wstring::npos) {
      Print(what + ("\t" + OneLine(text)));
      return true;
    }
    if (GetTickCount64() > deadline) return Fail(std::string(what) + " stayed \"" + OneLine(text) + "\"");
    Sleep(100);
  }
}

struct DialogSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<DialogSearch*>(parameter);
  wchar_t className[32] = L"";
  GetClassNameW(window, className, 32);
  if (GetWindow(window, GW_OWNER) != search->owner || std::wcscmp(className, L"#32770") != 0) return TRUE;
  search->found = window;
  return FALSE;
}

// A dialog that the window owns (a message box or a dialog box of its own), or null.
HWND OwnedDialog() {
  DialogSearch search{g_window, nullptr};
  EnumThreadWindows(GetWindowThreadProcessId(g_window, nullptr), &FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool WaitHelp(double seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  HWND dialog = nullptr;
  while (!(dialog = OwnedDialog())) {
    if (GetTickCount64() > deadline) return Fail("no dialog");
    Sleep(100);
  }
  std::wstring texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = L"";
    GetClassNameW(child, className, 32);
    if (_wcsicmp(className, L"Static") != 0) continue;
    const std::wstring text = TextOf(child);
    if (!text.empty()) texts += (texts.empty() ? L"" : L"|") + text;
  }
  Print("help\t" + OneLine(TextOf(dialog)) + "\t" + OneLine(texts));
  return true;
}

bool CloseHelp() {
  const HWND dialog = OwnedDialog();
  if (!dialog) return Fail("no dialog");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (IsWindow(dialog)) {
    if (GetTickCount64() > deadline) return Fail("the dialog stayed");
    Sleep(100);
  }
  return true;
}

bool Rows(int listId) {
  const HWND list = Control(listId);
  if (!list) return Fail("no such list");
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  constexpr std::size_t kTextChars = 1024;
  CRemoteMemory remote(g_window, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  if (!remote.Ok()) return Fail("no memory in the window's process");
  for (int row = 0; row < count; ++row) {
    std::string line = "row";
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.cchTextMax = kTextChars;
      item.pszText = reinterpret_cast<wchar_t*>(remote.Address(sizeof(LVITEMW)));
      remote.Write(0, &item, sizeof item);
      const int length = static_cast<int>(
          SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.Address())));
      std::wstring text(static_cast<std::size_t>(length), L'\0');
      if (length > 0) remote.Read(sizeof(LVITEMW), text.data(), static_cast<std::size_t>(length) * sizeof(wchar_t));
      line += "\t" + Utf8(text);
    }
    Print(line);
  }
  return true;
}

bool Selected(int listId) {
  const LRESULT index = SendMessageW(Control(listId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  Print("selected\t" + std::to_string(index));
  return true;
}

bool Preview() {
  const HWND edit = Control(kIdPreview);
  constexpr std::size_t kTextChars = 8192;
  CRemoteMemory remote(g_window, sizeof(GETTEXTEX) + sizeof(CHARFORMAT2W) + kTextChars * sizeof(wchar_t));
  if (!remote.Ok()) return Fail("no memory in the window's process");
  GETTEXTEX request{};
  request.cb = kTextChars * sizeof(wchar_t);
  request.flags = GT_DEFAULT;
  request.codepage = 1200;  // UTF-16
  remote.Write(0, &request, sizeof request);
  const std::size_t textOffset = sizeof(GETTEXTEX) + sizeof(CHARFORMAT2W);
  const int length = static_cast<int>(SendMessageW(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(remote.Address()),
                                                   reinterpret_cast<LPARAM>(remote.Address(textOffset))));
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) remote.Read(textOffset, text.data(), text.size() * sizeof(wchar_t));

  std::wstring shown;
  bool inMark = false;
  for (int i = 0; i < length; ++i) {
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(i), i + 1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BACKCOLOR | CFM_BOLD;
    remote.Write(sizeof(GETTEXTEX), &format, sizeof format);
    SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(remote.Address(sizeof(GETTEXTEX))));
    remote.Read(sizeof(GETTEXTEX), &format, sizeof format);
    // A marked word is bold on a coloured ground; the subject line is bold on white.
    const bool marked = (format.dwEffects & CFE_BOLD) && !(format.dwEffects & CFE_AUTOBACKCOLOR) &&
                        format.crBackColor != RGB(255, 255, 255);
    if (marked != inMark) shown += marked ? L"[[" : L"]]";
    inMark = marked;
    const wchar_t c = text[static_cast<std::size_t>(i)];
    shown += (c == L'\r' || c == L'\n') ? L'|' : c;
  }
  if (inMark) shown += L"]]";
  SendMessageW(edit, EM_SETSEL, 0, 0);
  Print("preview\t" + Utf8(shown));
  return true;
}

// Asks a control of the window for a rectangle that it writes into the caller's memory (rect goes in as the
// question, as LVM_GETITEMRECT takes it, and comes back as the answer); false when it has none.
bool AskRect(HWND control, UINT message, WPARAM index, RECT& rect) {
  CRemoteMemory remote(g_window, sizeof(RECT));
  return control && remote.Ok() && remote.Write(0, &rect, sizeof rect) &&
         SendMessageW(control, message, index, reinterpret_cast<LPARAM>(remote.Address())) &&
         remote.Read(0, &rect, sizeof rect);
}

bool ClickHeading(int column) {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(Control(kIdHitList), LVM_GETHEADER, 0, 0));
  if (!header) return Fail("no heading");
  RECT rect{};
  if (!AskRect(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), rect)) return Fail("no such heading");
  const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(header, WM_LBUTTONUP, 0, point);
  Sleep(300);
  return true;
}

bool WaitSort(int column, const std::wstring& direction, double seconds) {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(Control(kIdHitList), LVM_GETHEADER, 0, 0));
  CRemoteMemory remote(g_window, sizeof(HDITEMW));
  if (!header || !remote.Ok()) return Fail("no heading");
  const int wanted = direction == L"up" ? HDF_SORTUP : HDF_SORTDOWN;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    remote.Write(0, &item, sizeof item);
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(remote.Address()));
    remote.Read(0, &item, sizeof item);
    if ((item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) == wanted) return true;
    if (GetTickCount64() > deadline) return Fail("no such arrow on the heading");
    Sleep(100);
  }
}

bool Placement() {
  RECT rect{};
  GetWindowRect(g_window, &rect);
  const HWND list = Control(kIdHitList);
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  std::string widths;
  for (int i = 0; i < columns; ++i) {
    widths += (i ? "," : "") + std::to_string(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
  }
  Print("placement\t" + std::to_string(rect.left) + "\t" + std::to_string(rect.top) + "\t" +
        std::to_string(rect.right - rect.left) + "\t" + std::to_string(rect.bottom - rect.top) + "\t" + widths);
  return true;
}

bool DoubleClickRow(int row) {
  const HWND list = Control(kIdHitList);
  RECT rect{};
  rect.left = LVIR_LABEL;
  if (!AskRect(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), rect)) return Fail("no such row");
  const LPARAM point = MAKELPARAM(rect.left + 5, (rect.top + rect.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(list, WM_LBUTTONUP, 0, point);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  PostMessageW(list, WM_LBUTTONUP, 0, point);
  Sleep(300);
  return true;
}

HWND FocusedControl() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(g_window, nullptr), &info) ? info.hwndFocus : nullptr;
}

bool PostKeyToFocus(WPARAM key) {
  const HWND focus = FocusedControl();
  if (!focus) return Fail("no focus");
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  Sleep(300);
  return true;
}

// Keyboard input as the system takes it from a keyboard: the modifier's state is the thread's key state when the
// window's loop reads the keys, as accelerators and mnemonics need.
bool PressChord(WORD modifier, WORD key) {
  SetForegroundWindow(g_window);
  Sleep(300);
  if (GetForegroundWindow() != g_window) return Fail("the window did not come to the front");
  INPUT inputs[4] = {};
  const WORD keys[4] = {modifier, key, key, modifier};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  if (SendInput(4, inputs, sizeof(INPUT)) != 4) return Fail("SendInput");
  Sleep(300);
  return true;
}

bool Close() {
  PostMessageW(g_window, WM_CLOSE, 0, 0);
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (IsWindow(g_window)) {
    if (GetTickCount64() > deadline) return Fail("the window stayed");
    Sleep(100);
  }
  return true;
}

int Usage() {
  Print("usage: finder-probe COMMAND [ARGUMENTS]... (see main.cpp)");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring command = argv[i];
    auto argument = [&](int n) -> const wchar_t* { return i + n < argc ? argv[i + n] : nullptr; };
    bool ok = true;
    if (command == L"wait-window" && argument(1)) {
      ok = WaitWindow(_wtof(argument(1)));
      i += 1;
    } else if (command == L"type" && argument(1)) {
      ok = NeedWindow();
      for (const wchar_t* c = argument(1); ok && *c; ++c) SendMessageW(Control(kIdSearchBox), WM_CHAR, *c, 1);
      i += 1;
    } else if (command == L"set" && argument(2)) {
      ok = NeedWindow();
      if (ok) SendMessageW(Control(_wtoi(argument(1))), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argument(2)));
      i += 2;
    } else if (command == L"key" && argument(2)) {
      ok = NeedWindow();
      if (ok) {
        const HWND target = Control(_wtoi(argument(1)));
        const WPARAM key = static_cast<WPARAM>(_wtoi(argument(2)));
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        Sleep(300);
      }
      i += 2;
    } else if (command == L"key-focused" && argument(1)) {
      ok = NeedWindow() && PostKeyToFocus(static_cast<WPARAM>(_wtoi(argument(1))));
      i += 1;
    } else if (command == L"chord" && argument(2)) {
      ok = NeedWindow() && PressChord(static_cast<WORD>(_wtoi(argument(1))), static_cast<WORD>(_wtoi(argument(2))));
      i += 2;
    } else if (command == L"focus") {
      ok = NeedWindow();
      if (ok) Print("focus\t" + std::to_string(GetDlgCtrlID(FocusedControl())));
    } else if (command == L"click" && argument(1)) {
      ok = NeedWindow();
      if (ok) SendMessageW(Control(_wtoi(argument(1))), BM_CLICK, 0, 0);
      i += 1;
    } else if (command == L"click-heading" && argument(1)) {
      ok = NeedWindow() && ClickHeading(_wtoi(argument(1)));
      i += 1;
    } else if (command == L"wait-sort" && argument(3)) {
      ok = NeedWindow() && WaitSort(_wtoi(argument(1)), argument(2), _wtof(argument(3)));
      i += 3;
    } else if (command == L"double-click-row" && argument(1)) {
      ok = NeedWindow() && DoubleClickRow(_wtoi(argument(1)));
      i += 1;
    } else if (command == L"wait-status" && argument(2)) {
      ok = NeedWindow() && WaitText(kIdStatus, "status", argument(1), _wtof(argument(2)));
      i += 2;
    } else if (command == L"status") {
      ok = NeedWindow();
      if (ok) Print("status\t" + Utf8(TextOf(Control(kIdStatus))));
    } else if (command == L"wait-text" && argument(3)) {
      ok = NeedWindow() && WaitText(_wtoi(argument(1)), "text", argument(2), _wtof(argument(3)));
      i += 3;
    } else if (command == L"wait-help" && argument(1)) {
      ok = NeedWindow() && WaitHelp(_wtof(argument(1)));
      i += 1;
    } else if (command == L"close-help") {
      ok = NeedWindow() && CloseHelp();
    } else if (command == L"rows") {
      ok = NeedWindow() && Rows(kIdHitList);
    } else if (command == L"selected") {
      ok = NeedWindow() && Selected(kIdHitList);
    } else if (command == L"list-rows" && argument(1)) {
      ok = NeedWindow() && Rows(_wtoi(argument(1))) && Selected(_wtoi(argument(1)));
      i += 1;
    } else if (command == L"preview") {
      ok = NeedWindow() && Preview();
    } else if (command == L"sleep" && argument(1)) {
      Sleep(static_cast<DWORD>(_wtoi(argument(1))));
      i += 1;
    } else if (command == L"placement") {
      ok = NeedWindow() && Placement();
    } else if (command == L"close") {
      ok = NeedWindow() && Close();
    } else {
      return Usage();
    }
    if (!ok) return 1;
  }
  return 0;
}
