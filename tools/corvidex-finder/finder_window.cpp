#include "finder_window.h"

#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "code_page_text.h"
#include "finder_controls.h"
#include "hit_display.h"
#include "hit_date.h"
#include "message_folder.h"
#include "open_request.h"
#include "pipe_client.h"
#include "preview_text.h"
#include "busy_retry.h"
#include "snippet_pieces.h"
#include "ui_text.h"
#include "wide_text.h"
#include "window_settings.h"

namespace corvidex_finder {

namespace {

constexpr UINT_PTR kTypingTimer = 1;
constexpr UINT kSearchDoneMessage = WM_APP + 1;  // lParam: the SearchDone, owned by the receiver
constexpr UINT kTypingPauseMs = 400;
constexpr int kFocusSearchCommand = 200;  // Ctrl+F
constexpr int kRetryCommand = 201;        // F5
constexpr int kMargin = 8;
constexpr int kGap = 6;
// How long a request may wait for Pickwire's pipe before the window says that the client does not answer.
constexpr DWORD kPickwireWaitMs = 3000;

enum Column { kColumnRank, kColumnDate, kColumnSender, kColumnSubject, kColumnFolder, kColumnCount };
constexpr int kDefaultColumnWidths[kColumnCount] = {70, 130, 220, 350, 170};

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string FieldText(HWND edit) { return WideToUtf8(WindowText(edit)); }

std::wstring Seconds(double seconds) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.2f", seconds);
  return text;
}

// Minutes east of UTC of the local time zone now.
int LocalUtcOffsetMinutes() {
  TIME_ZONE_INFORMATION zone{};
  const DWORD kind = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  return -static_cast<int>(bias);
}

// The settings file: corvidex-finder.ini in "Corvidex" of the user's application data folder.
std::wstring SettingsPath() {
  wchar_t folder[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    return {};
  }
  std::wstring path = std::wstring(folder) + L"\\Corvidex";
  CreateDirectoryW(path.c_str(), nullptr);
  return path + L"\\corvidex-finder.ini";
}

bool FileIsGone(const std::string& utf8Path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(utf8Path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

CFinderWindow::CFinderWindow(std::optional<std::string> indexDir) : m_session(std::move(indexDir)) {}

CFinderWindow::~CFinderWindow() { JoinSearchThread(); }

void CFinderWindow::JoinSearchThread() {
  // A search never waits for a lock, so it ends soon; a result that finds no window is dropped by the thread.
  if (!m_searchThread) return;
  WaitForSingleObject(m_searchThread, INFINITE);
  CloseHandle(m_searchThread);
  m_searchThread = nullptr;
  m_runningSearch.reset();
}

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
                  {FVIRTKEY, VK_F5, kRetryCommand}};
  m_accelerators = CreateAcceleratorTableW(keys, 3);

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

LRESULT CALLBACK CFinderWindow::PreviewProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR) {
  // The preview is read-only: Tab moves on, Enter opens the hit and Esc clears, as everywhere in the window; the
  // arrows still scroll it.
  if (message == WM_GETDLGCODE) {
    return (DefSubclassProc(edit, message, wParam, lParam) & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) |
           DLGC_WANTARROWS;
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
      OnSearchDone(std::unique_ptr<SearchDone>(reinterpret_cast<SearchDone*>(lParam)));
      return 0;
    case WM_TIMER:
      if (wParam == kTypingTimer) {
        KillTimer(m_window, kTypingTimer);
        m_typingPending = false;
        Search(0);
      } else if (wParam == kBusyRetryTimer) {
        KillTimer(m_window, kBusyRetryTimer);
        Search(m_position.skip);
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
      m_pendingSearch.reset();
      JoinSearchThread();
      // A result that arrived while the window closed is released here.
      for (MSG left; PeekMessageW(&left, m_window, kSearchDoneMessage, kSearchDoneMessage, PM_REMOVE);) {
        delete reinterpret_cast<SearchDone*>(left.lParam);
      }
      if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
      if (m_font) DeleteObject(m_font);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(m_window, message, wParam, lParam);
  }
}

void CFinderWindow::CreateControls() {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_window, GWLP_HINSTANCE));
  // Created in the order of the tab stops.
  auto make = [&](DWORD exStyle, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
    HWND control = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (m_font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
  };
  const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
  Controls& c = m_controls;
  c.searchLabel = make(0, L"STATIC", UiText(Text::kSearchLabel), SS_RIGHT | SS_CENTERIMAGE, kIdSearchLabel);
  c.searchBox = make(WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kIdSearchBox);
  c.find = make(0, L"BUTTON", UiText(Text::kSearchButton), WS_TABSTOP | BS_DEFPUSHBUTTON, kIdFind);
  c.senderLabel = make(0, L"STATIC", UiText(Text::kSenderLabel), SS_RIGHT | SS_CENTERIMAGE, kIdSenderLabel);
  c.senderBox = make(WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kIdSenderBox);
  c.subjectLabel = make(0, L"STATIC", UiText(Text::kSubjectLabel), SS_RIGHT | SS_CENTERIMAGE, kIdSubjectLabel);
  c.subjectBox = make(WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kIdSubjectBox);
  c.dateLabel = make(0, L"STATIC", UiText(Text::kDateLabel), SS_RIGHT | SS_CENTERIMAGE, kIdDateLabel);
  c.dateFromBox = make(WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kIdDateFromBox);
  c.dateSeparator = make(0, L"STATIC", UiText(Text::kDateSeparator), SS_CENTER | SS_CENTERIMAGE, kIdDateSeparator);
  c.dateToBox = make(WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kIdDateToBox);
  c.hitList = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                   WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kIdHitList);
  c.preview = make(WS_EX_CLIENTEDGE, RichEditClass(), L"",
                   WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kIdPreview);
  c.status =
      make(0, L"STATIC", UiText(Text::kReady), SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_NOPREFIX, kIdStatus);
  c.retry = make(0, L"BUTTON", UiText(Text::kRetry), WS_TABSTOP | BS_PUSHBUTTON, kIdRetry);
  c.previousPage = make(0, L"BUTTON", UiText(Text::kPreviousPage), WS_TABSTOP | BS_PUSHBUTTON, kIdPreviousPage);
  c.nextPage = make(0, L"BUTTON", UiText(Text::kNextPage), WS_TABSTOP | BS_PUSHBUTTON, kIdNextPage);
  ShowWindow(c.retry, SW_HIDE);
  EnableWindow(c.previousPage, FALSE);
  EnableWindow(c.nextPage, FALSE);
  SetWindowSubclass(c.searchBox, &CFinderWindow::SearchBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(c.preview, &CFinderWindow::PreviewProc, 1, 0);
  SendMessageW(c.preview, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));

  ListView_SetExtendedListViewStyle(c.hitList, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const Text headings[kColumnCount] = {Text::kColumnRank, Text::kColumnDate, Text::kColumnSender, Text::kColumnSubject,
                                       Text::kColumnFolder};
  for (int i = 0; i < kColumnCount; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = i == kColumnRank ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = kDefaultColumnWidths[i];
    column.pszText = const_cast<wchar_t*>(UiText(headings[i]));
    column.iSubItem = i;
    ListView_InsertColumn(c.hitList, i, &column);
  }

  // Row height from the font, so that Japanese text fits in every box.
  HDC dc = GetDC(m_window);
  HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(m_window, dc);
  m_rowHeight = metrics.tmHeight + 10;
}

void CFinderWindow::Layout() {
  RECT client{};
  GetClientRect(m_window, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const int row = m_rowHeight;
  const Controls& c = m_controls;
  const int labelWidth = 90;
  const int buttonWidth = 100;

  HDWP positions = BeginDeferWindowPos(20);
  auto place = [&](HWND control, int x, int y, int w, int h) {
    positions =
        DeferWindowPos(positions, control, nullptr, x, y, w < 0 ? 0 : w, h < 0 ? 0 : h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  int y = kMargin;
  int x = kMargin;
  place(c.searchLabel, x, y, labelWidth, row);
  x += labelWidth + kGap;
  place(c.searchBox, x, y, width - x - kMargin - buttonWidth - kGap, row);
  place(c.find, width - kMargin - buttonWidth, y, buttonWidth, row);

  y += row + kGap;
  const int dateWidth = 100;
  const int separatorWidth = 24;
  const int filterWidth =
      (width - 2 * kMargin - 3 * (labelWidth + kGap) - 2 * dateWidth - separatorWidth - 5 * kGap) / 2;
  x = kMargin;
  place(c.senderLabel, x, y, labelWidth, row);
  x += labelWidth + kGap;
  place(c.senderBox, x, y, filterWidth, row);
  x += filterWidth + kGap;
  place(c.subjectLabel, x, y, labelWidth, row);
  x += labelWidth + kGap;
  place(c.subjectBox, x, y, filterWidth, row);
  x += filterWidth + kGap;
  place(c.dateLabel, x, y, labelWidth, row);
  x += labelWidth + kGap;
  place(c.dateFromBox, x, y, dateWidth, row);
  x += dateWidth;
  place(c.dateSeparator, x, y, separatorWidth, row);
  x += separatorWidth;
  place(c.dateToBox, x, y, dateWidth, row);

  y += row + kGap;
  const int pageButtons = 2 * (buttonWidth + kGap);
  place(c.nextPage, width - kMargin - buttonWidth, y, buttonWidth, row);
  place(c.previousPage, width - kMargin - 2 * buttonWidth - kGap, y, buttonWidth, row);
  place(c.retry, width - kMargin - pageButtons - buttonWidth, y, buttonWidth, row);
  place(c.status, kMargin, y, width - 2 * kMargin - pageButtons - buttonWidth - kGap, row);

  y += row + kGap;
  const int rest = height - y - kMargin;
  const int listHeight = rest * 55 / 100;
  place(c.hitList, kMargin, y, width - 2 * kMargin, listHeight);
  place(c.preview, kMargin, y + listHeight + kGap, width - 2 * kMargin, rest - listHeight - kGap);
  EndDeferWindowPos(positions);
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
    case kIdSearchBox:
    case kIdSenderBox:
    case kIdSubjectBox:
    case kIdDateFromBox:
    case kIdDateToBox:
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
  if (GetWindowTextLengthW(m_controls.searchBox) > 0) {
    SetWindowTextW(m_controls.searchBox, L"");
  } else {
    for (HWND box : {m_controls.senderBox, m_controls.subjectBox, m_controls.dateFromBox, m_controls.dateToBox}) {
      SetWindowTextW(box, L"");
    }
  }
  SetFocus(m_controls.searchBox);
}

void CFinderWindow::Search(int skip) {
  FinderFields fields;
  fields.words = FieldText(m_controls.searchBox);
  fields.sender = FieldText(m_controls.senderBox);
  fields.subject = FieldText(m_controls.subjectBox);
  fields.dateFrom = FieldText(m_controls.dateFromBox);
  fields.dateTo = FieldText(m_controls.dateToBox);
  const FinderQuery query = BuildFinderQuery(fields, m_order, LocalUtcOffsetMinutes());
  m_searchedOnce = true;
  ++m_generation;  // whatever runs now is out of date
  m_pendingSearch.reset();

  m_page = {};
  m_position = {};
  ListView_SetItemCountEx(m_controls.hitList, 0, 0);
  ClearPreview(m_controls.preview);
  if (!query.Ok()) {
    UpdatePagingButtons();
    switch (query.problem) {
      case FieldProblem::kNothingToSearch:
        SetStatus(UiText(Text::kNothingToSearch), false);
        return;
      case FieldProblem::kBadDateFrom:
        SetStatus(UiText(Text::kBadDateFrom), false);
        return;
      case FieldProblem::kBadDateTo:
        SetStatus(UiText(Text::kBadDateTo), false);
        return;
      default:
        SetStatus(UiText(Text::kDatesReversed), false);
        return;
    }
  }

  m_pendingSearch = SearchRequest{query, skip, m_generation};
  SetStatus(UiText(Text::kSearching), false);
  StartPendingSearch();
}

void CFinderWindow::StartPendingSearch() {
  if (m_searchThread || !m_pendingSearch) return;  // a running search starts the next when it is done
  m_runningSearch = std::make_unique<SearchRequest>(std::move(*m_pendingSearch));
  m_pendingSearch.reset();
  m_searchThread = CreateThread(nullptr, 0, &CFinderWindow::SearchThread, this, 0, nullptr);
  if (!m_searchThread) {
    // No thread to be had: search here, as a window without threads would.
    auto done = std::make_unique<SearchDone>();
    done->request = std::move(*m_runningSearch);
    m_runningSearch.reset();
    done->outcome =
        m_session.SearchPage(done->request.query.query, done->request.query.order, done->request.skip, kPageSize);
    if (done->request.generation == m_generation) ShowOutcome(done->request, done->outcome);
  }
}

DWORD WINAPI CFinderWindow::SearchThread(void* parameter) {
  auto* self = static_cast<CFinderWindow*>(parameter);
  const SearchRequest& request = *self->m_runningSearch;
  auto done = std::make_unique<SearchDone>();
  done->outcome = self->m_session.SearchPage(request.query.query, request.query.order, request.skip, kPageSize);
  done->request = request;
  if (PostMessageW(self->m_window, kSearchDoneMessage, 0, reinterpret_cast<LPARAM>(done.get()))) done.release();
  return 0;
}

void CFinderWindow::OnSearchDone(std::unique_ptr<SearchDone> done) {
  JoinSearchThread();
  if (done->request.generation == m_generation) ShowOutcome(done->request, done->outcome);
  StartPendingSearch();
}

void CFinderWindow::ShowOutcome(const SearchRequest& request, PageOutcome& outcome) {
  const int skip = request.skip;
  m_words = request.query.words;
  if (!outcome.failure.Ok()) {
    m_position.skip = skip;  // retry asks for the same page
    ShowFailure(outcome.failure);
    UpdatePagingButtons();
    return;
  }
  m_page = std::move(outcome.page);
  for (corvidex_search::RankedHit& ranked : m_page.hits)
    ranked.hit = corvidex_search::ForDisplay(std::move(ranked.hit));
  m_position = PagePosition{skip, m_page.total};
  UpdatePagingButtons();
  if (m_page.total == 0 || m_page.hits.empty()) {
    SetStatus(FormatText(UiText(Text::kNoHits), {Seconds(outcome.seconds)}), false);
    return;
  }
  const int last = m_position.skip + static_cast<int>(m_page.hits.size());
  SetStatus(FormatText(UiText(Text::kHitsSummary),
                       {Utf8ToWide(GroupDigits(m_position.First())), Utf8ToWide(GroupDigits(last)),
                        Utf8ToWide(GroupDigits(m_page.total)), Seconds(outcome.seconds)}),
            false);
  ListView_SetItemCountEx(m_controls.hitList, static_cast<int>(m_page.hits.size()), 0);
  InvalidateRect(m_controls.hitList, nullptr, TRUE);
  SelectHit(0);
}

void CFinderWindow::ShowFailure(const IndexFailure& failure) {
  switch (failure.problem) {
    case IndexProblem::kNoConfiguration:
      SetStatus(FormatText(UiText(Text::kNoConfiguration), {failure.detail}), true);
      return;
    case IndexProblem::kNoLibrary:
      SetStatus(UiText(Text::kNoLibrary), true);
      return;
    case IndexProblem::kIncompleteLibrary:
      SetStatus(UiText(Text::kIncompleteLibrary), true);
      return;
    case IndexProblem::kMissing:
      SetStatus(FormatText(UiText(Text::kIndexMissing), {failure.detail}), true);
      return;
    case IndexProblem::kBusy:
      SetStatus(UiText(Text::kIndexBusy), true);
      SetTimer(m_window, kBusyRetryTimer, kBusyRetryMilliseconds, nullptr);
      return;
    case IndexProblem::kDamaged:
      SetStatus(FormatText(UiText(Text::kIndexDamaged), {failure.detail}), true);
      return;
    case IndexProblem::kUnreadable:
      SetStatus(FormatText(UiText(Text::kIndexUnreadable), {failure.detail, failure.libraryMessage}), true);
      return;
    case IndexProblem::kNone:
      return;
  }
}

void CFinderWindow::SetStatus(const std::wstring& text, bool offerRetry) {
  SetWindowTextW(m_controls.status, text.c_str());
  ShowWindow(m_controls.retry, offerRetry ? SW_SHOW : SW_HIDE);
}

void CFinderWindow::UpdatePagingButtons() {
  EnableWindow(m_controls.previousPage, m_position.HasPrevious());
  EnableWindow(m_controls.nextPage, m_position.HasNext());
}

int CFinderWindow::SelectedHit() const {
  return static_cast<int>(SendMessageW(m_controls.hitList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CFinderWindow::SelectHit(int index) {
  if (index < 0 || index >= static_cast<int>(m_page.hits.size())) return;
  ListView_SetItemState(m_controls.hitList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(m_controls.hitList, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(m_controls.hitList, index, FALSE);
}

void CFinderWindow::MoveSelection(int delta) {
  const int count = static_cast<int>(m_page.hits.size());
  if (count == 0) return;
  const int current = SelectedHit();
  int next = current < 0 ? 0 : current + delta;
  if (next < 0) next = 0;
  if (next >= count) next = count - 1;
  if (next != current) SelectHit(next);
}

std::wstring CFinderWindow::CellText(int index, int column) const {
  const corvidex_search::RankedHit& ranked = m_page.hits[static_cast<std::size_t>(index)];
  const corvidex_search::SearchHit& hit = ranked.hit;
  switch (column) {
    case kColumnRank:
      return ranked.score >= 0 ? std::to_wstring(ranked.rank) + L" (" + std::to_wstring(ranked.score) + L")"
                               : std::to_wstring(ranked.rank);
    case kColumnDate:
      return Utf8ToWide(DisplayDate(hit.date));
    case kColumnSender:
      return Utf8ToWide(hit.from);
    case kColumnSubject:
      return (m_goneIds.count(hit.id) ? std::wstring(UiText(Text::kGoneMark)) : std::wstring()) +
             Utf8ToWide(hit.subject);
    case kColumnFolder:
      return Utf8ToWide(ClientFolderOfUri(hit.uri).value_or(""));
    default:
      return {};
  }
}

LRESULT CFinderWindow::OnNotify(NMHDR* header) {
  if (header->idFrom != kIdHitList) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if ((info->item.mask & LVIF_TEXT) && info->item.iItem >= 0 &&
          info->item.iItem < static_cast<int>(m_page.hits.size()) && info->item.cchTextMax > 0) {
        const std::wstring text = CellText(info->item.iItem, info->item.iSubItem);
        lstrcpynW(info->item.pszText, text.c_str(), info->item.cchTextMax);
      }
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
          !(change->uOldState & LVIS_SELECTED)) {
        ShowPreviewOf(change->iItem);
      }
      return 0;
    }
    case NM_DBLCLK: {
      const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
      OpenHit(activate->iItem >= 0 ? activate->iItem : SelectedHit());
      return 0;
    }
    case LVN_COLUMNCLICK:
      SortBy(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
      return 0;
    default:
      return 0;
  }
}

void CFinderWindow::ShowPreviewOf(int index) {
  if (index < 0 || index >= static_cast<int>(m_page.hits.size())) return;
  const corvidex_search::SearchHit& hit = m_page.hits[static_cast<std::size_t>(index)].hit;
  PreviewContent content;
  content.subject = Utf8ToWide(hit.subject);
  content.sender = Utf8ToWide(hit.from);
  content.date = Utf8ToWide(hit.date);
  content.folder = Utf8ToWide(ClientFolderOfUri(hit.uri).value_or(""));
  const SnippetOutcome snippet = m_session.Snippet(hit.id, m_words);
  if (!snippet.failure.Ok()) {
    ShowFailure(snippet.failure);
    content.notice = UiText(Text::kPreviewNoSnippet);
  } else if (!snippet.snippet) {
    content.notice = UiText(Text::kPreviewGone);
  } else {
    content.pieces = ParseSnippet(*snippet.snippet);
    if (content.pieces.empty()) content.notice = UiText(Text::kPreviewNoSnippet);
  }
  ShowPreview(m_controls.preview, content);
}

void CFinderWindow::OpenHit(int index) {
  if (index < 0 || index >= static_cast<int>(m_page.hits.size())) return;
  const corvidex_search::SearchHit& hit = m_page.hits[static_cast<std::size_t>(index)].hit;
  const std::wstring subject = Utf8ToWide(hit.subject);
  const std::optional<std::string> file = MessageFileOfUri(hit.uri);
  if (file && FileIsGone(*file)) {
    m_goneIds.insert(hit.id);
    ListView_RedrawItems(m_controls.hitList, index, index);
    SetStatus(UiText(Text::kMessageGone), false);
    return;
  }
  const corvidex_search::OpenRequest request = corvidex_search::MakeOpenRequest(
      hit.uri, [](std::string_view utf8) { return corvidex_search::Utf8ToCodePage(utf8, 932); });
  if (!request.Ok()) {
    SetStatus(FormatText(UiText(Text::kNotSendable), {Utf8ToWide(request.refusal)}), false);
    return;
  }
  SetStatus(FormatText(UiText(Text::kOpening), {subject}), false);
  UpdateWindow(m_controls.status);
  const HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const pickwire::SendResult sent = pickwire::SendRequest(request.request, kPickwireWaitMs);
  SetCursor(previousCursor);
  switch (sent.outcome) {
    case pickwire::SendOutcome::kSent:
      SetStatus(FormatText(UiText(Text::kOpened), {subject}), false);
      return;
    case pickwire::SendOutcome::kStayedBusy:
      SetStatus(UiText(Text::kPickwireBusy), false);
      return;
    default:
      SetStatus(UiText(Text::kNotDelivered), false);
      return;
  }
}

void CFinderWindow::SortBy(int column) {
  if (column == kColumnDate) {
    m_order = m_order == HitOrder::kNewest ? HitOrder::kOldest : HitOrder::kNewest;
  } else if (column == kColumnRank) {
    m_order = HitOrder::kRelevance;
  } else {
    return;
  }
  // The heading of the order in use carries the arrow: the date's up or down, the rank's down (best first).
  const HWND header = ListView_GetHeader(m_controls.hitList);
  for (int i = 0; i < kColumnCount; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, i, &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == kColumnDate && m_order == HitOrder::kNewest) item.fmt |= HDF_SORTDOWN;
    if (i == kColumnDate && m_order == HitOrder::kOldest) item.fmt |= HDF_SORTUP;
    if (i == kColumnRank && m_order == HitOrder::kRelevance) item.fmt |= HDF_SORTDOWN;
    Header_SetItem(header, i, &item);
  }
  if (m_searchedOnce) Search(0);
}

bool CFinderWindow::LoadSettings() {
  const std::wstring path = SettingsPath();
  if (path.empty()) return false;
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  const std::optional<WindowSettings> settings = ParseWindowSettings(text.str());
  if (!settings) return false;
  RECT rect{settings->left, settings->top, settings->left + settings->width, settings->top + settings->height};
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL)) {  // not on a screen that is gone
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(m_window, &placement);
    placement.rcNormalPosition = rect;
    placement.showCmd = SW_HIDE;  // shown by Create
    placement.flags = 0;
    SetWindowPlacement(m_window, &placement);
  }
  if (settings->columnWidths.size() == kColumnCount) {
    for (int i = 0; i < kColumnCount; ++i) {
      ListView_SetColumnWidth(m_controls.hitList, i, settings->columnWidths[static_cast<std::size_t>(i)]);
    }
  }
  return settings->maximized;
}

void CFinderWindow::SaveSettings() const {
  const std::wstring path = SettingsPath();
  if (path.empty()) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(m_window, &placement)) return;
  WindowSettings settings;
  settings.left = placement.rcNormalPosition.left;
  settings.top = placement.rcNormalPosition.top;
  settings.width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
  settings.height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  settings.maximized = placement.showCmd == SW_SHOWMAXIMIZED;
  for (int i = 0; i < kColumnCount; ++i) {
    settings.columnWidths.push_back(ListView_GetColumnWidth(m_controls.hitList, i));
  }
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  file << FormatWindowSettings(settings);
}

}  // namespace corvidex_finder
