// The window itself: its creation, its message map, the keyboard of the search box and the commands of the
// buttons and keys. The parts of the window live in files of their own: finder_layout.cpp (the controls and where
// they go), finder_search.cpp (the search thread and the status line), finder_hit_list.cpp (the list of hits and
// opening one), finder_conversation.cpp (the conversation pane), finder_preview.cpp (the preview) and
// finder_settings_file.cpp (place and column widths).
#include "finder_window.h"

#include <commctrl.h>

#include <iterator>

#include "busy_retry.h"
#include "finder_controls.h"
#include "finder_window_parts.h"
#include "ui_text.h"

namespace corvidex_finder {

namespace {

constexpr UINT_PTR kTypingTimer = 1;
constexpr UINT kTypingPauseMs = 400;
constexpr int kFocusSearchCommand = 200;   // Ctrl+F
constexpr int kRetryCommand = 201;         // F5
constexpr int kHelpCommand = 202;          // F1
constexpr int kConversationCommand = 203;  // Ctrl+T

}  // namespace

CFinderWindow::CFinderWindow(std::optional<std::string> indexDir) : m_session(std::move(indexDir)) {}

CFinderWindow::~CFinderWindow() = default;

bool CFinderWindow::Create(HINSTANCE instance, int showCommand) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &CFinderWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kFinderWindowClass;
  if (!RegisterClassExW(&windowClass)) return false;

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    m_font = CreateFontIndirectW(&metrics.lfMessageFont);
  }

  if (!CreateWindowExW(WS_EX_CONTROLPARENT, kFinderWindowClass, UiText(Text::kWindowTitle),
                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 960, 640, nullptr, nullptr,
                       instance, this)) {
    return false;
  }
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'F', kFocusSearchCommand},
                  {FVIRTKEY | FALT, 'S', kFocusSearchCommand},
                  {FVIRTKEY, VK_F5, kRetryCommand},
                  {FVIRTKEY, VK_F1, kHelpCommand},
                  {FVIRTKEY | FCONTROL, 'T', kConversationCommand}};
  m_accelerators = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));

  const bool maximized = LoadSettings();
  ShowWindow(m_window, maximized ? SW_SHOWMAXIMIZED : showCommand);
  UpdateWindow(m_window);
  SetFocus(m_controls.searchBox);
  return true;
}

bool CFinderWindow::PreTranslate(MSG& msg) {
  if (m_accelerators && TranslateAcceleratorW(m_window, m_accelerators, &msg)) return true;
  return IsDialogMessageW(m_window, &msg) != FALSE;
}

LRESULT CALLBACK CFinderWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CFinderWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<CFinderWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CFinderWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT CALLBACK CFinderWindow::SearchBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
  // Up, Down, Page Up and Page Down move through the hits while the caret stays in the box.
  auto* self = reinterpret_cast<CFinderWindow*>(data);
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_DOWN:
        self->MoveSelection(1);
        return 0;
      case VK_UP:
        self->MoveSelection(-1);
        return 0;
      case VK_NEXT:
        self->MoveSelection(10);
        return 0;
      case VK_PRIOR:
        self->MoveSelection(-10);
        return 0;
      default:
        break;
    }
  }
  if (message == WM_GETDLGCODE && lParam) {
    // Let the dialog keys reach the window; the arrows stay with this box.
    return DefSubclassProc(edit, message, wParam, lParam) | DLGC_WANTARROWS;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CFinderWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{560, 360};
      return 0;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case kSearchDoneMessage:
      OnSearchDone(lParam);
      return 0;
    case kConversationDoneMessage:
      OnConversationDone(lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kTypingTimer) {
        KillTimer(m_window, kTypingTimer);
        m_typingPending = false;
        Search(0);
      } else if (wParam == kBusyRetryTimer) {
        KillTimer(m_window, kBusyRetryTimer);
        Search(m_position.skip);
      } else if (wParam == kConversationBusyRetryTimer) {
        RetryBusyConversation();
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !GetFocus()) SetFocus(m_controls.searchBox);
      return DefWindowProcW(m_window, message, wParam, lParam);
    case WM_CLOSE:
      SaveSettings();
      DestroyWindow(m_window);
      return 0;
    case WM_DESTROY:
      m_searchRead.Stop(m_window);
      m_conversationRead.Stop(m_window);
      if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
      if (m_font) DeleteObject(m_font);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(m_window, message, wParam, lParam);
  }
}

void CFinderWindow::OnCommand(int id, int code) {
  switch (id) {
    case kIdFind:  // Enter, or the Find button
      OnDefaultKey();
      return;
    case IDCANCEL:  // Esc
      OnEscape();
      return;
    case kFocusSearchCommand:
      SetFocus(m_controls.searchBox);
      SendMessageW(m_controls.searchBox, EM_SETSEL, 0, -1);
      return;
    case kRetryCommand:
    case kIdRetry:
      Search(m_position.skip);
      return;
    case kIdPreviousPage:
      Search(PreviousPageSkip(m_position));
      return;
    case kIdNextPage:
      Search(NextPageSkip(m_position));
      return;
    case kHelpCommand:
    case kIdHelp:
      ShowHelp();
      return;
    case kConversationCommand:
    case kIdConversationButton:
      ToggleConversation();
      return;
    case kIdSearchBox:
      if (code == EN_CHANGE) {
        m_typingPending = true;
        SetTimer(m_window, kTypingTimer, kTypingPauseMs, nullptr);
      }
      return;
    default:
      return;
  }
}

void CFinderWindow::OnDefaultKey() {
  const HWND focus = GetFocus();
  // The preview shows the selected row of the conversation while that shows.
  if (focus == m_controls.conversationList || (m_conversationShown && focus == m_controls.preview)) {
    OpenConversationRow(SelectedConversationRow());
    return;
  }
  if (focus == m_controls.hitList || focus == m_controls.preview) {
    OpenHit(SelectedHit());
    return;
  }
  // The Find button (clicked, or Enter on it; a click gives it the focus) always searches.
  if (focus == m_controls.find || m_typingPending || !m_searchedOnce) {
    KillTimer(m_window, kTypingTimer);
    m_typingPending = false;
    Search(0);
    return;
  }
  // The hits show what the box says: Enter opens the selected one.
  if (SelectedHit() >= 0) {
    OpenHit(SelectedHit());
  } else {
    Search(0);
  }
}

void CFinderWindow::OnEscape() {
  // Esc first leaves the conversation for the hits, then clears.
  if (m_conversationShown) {
    BackToHits();
    return;
  }
  SetWindowTextW(m_controls.searchBox, L"");
  SetFocus(m_controls.searchBox);
}

void CFinderWindow::ShowHelp() {
  // A message box: modal, read in a moment, closed with Enter or Esc, and the same on every Windows and under Wine.
  MessageBoxW(m_window, UiText(Text::kHelpText), UiText(Text::kHelpTitle), MB_OK | MB_ICONINFORMATION);
  SetFocus(m_controls.searchBox);
}

}  // namespace corvidex_finder
