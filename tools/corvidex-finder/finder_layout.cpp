// The window's controls, created in the order of the tab stops, and where they go when the window changes size.
#include "finder_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <string>

#include "finder_controls.h"
#include "finder_window_parts.h"
#include "preview_text.h"
#include "ui_text.h"

namespace corvidex_finder {

namespace {

// In pixels: kMargin around the window's edge, kGap between neighbouring controls.
constexpr int kMargin = 8;
constexpr int kGap = 6;

}  // namespace

// Must run before Layout, because Layout uses m_rowHeight and the handles set here. Each control
// starts at 10 by 10 at the corner until Layout places it.
void CFinderWindow::CreateControls() {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_window, GWLP_HINSTANCE));
  // Created in the order of the tab stops.
  auto make = [&](DWORD exStyle, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
    HWND control = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // Without m_font the controls keep their own default font.
    if (m_font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
  };
  const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
  Controls& c = m_controls;
  c.searchLabel = make(0, L"STATIC", UiText(Text::kSearchLabel), SS_RIGHT | SS_CENTERIMAGE, kIdSearchLabel);
  c.searchBox = make(WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kIdSearchBox);
  c.find = make(0, L"BUTTON", UiText(Text::kSearchButton), WS_TABSTOP | BS_DEFPUSHBUTTON, kIdFind);
  c.reading = make(0, L"STATIC", UiText(Text::kReadingHint), SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_NOPREFIX,
                   kIdReading);
  c.help = make(0, L"BUTTON", UiText(Text::kHelpButton), WS_TABSTOP | BS_PUSHBUTTON, kIdHelp);
  c.hitList = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                   WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kIdHitList);
  c.conversationNotice = make(0, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kIdConversationNotice);
  c.conversationList =
      make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
           WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kIdConversation);
  c.preview = make(WS_EX_CLIENTEDGE, RichEditClass(), L"",
                   WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kIdPreview);
  c.status =
      make(0, L"STATIC", UiText(Text::kReady), SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_NOPREFIX, kIdStatus);
  c.retry = make(0, L"BUTTON", UiText(Text::kRetry), WS_TABSTOP | BS_PUSHBUTTON, kIdRetry);
  c.conversationButton =
      make(0, L"BUTTON", UiText(Text::kConversationButton), WS_TABSTOP | BS_PUSHBUTTON, kIdConversationButton);
  c.previousPage = make(0, L"BUTTON", UiText(Text::kPreviousPage), WS_TABSTOP | BS_PUSHBUTTON, kIdPreviousPage);
  c.nextPage = make(0, L"BUTTON", UiText(Text::kNextPage), WS_TABSTOP | BS_PUSHBUTTON, kIdNextPage);
  ShowWindow(c.retry, SW_HIDE);
  EnableWindow(c.previousPage, FALSE);
  EnableWindow(c.nextPage, FALSE);
  // The search box's subclass gets this window as its reference data; the preview's gets none.
  SetWindowSubclass(c.searchBox, &CFinderWindow::SearchBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(c.preview, &CFinderWindow::PreviewProc, 1, 0);
  SendMessageW(c.preview, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));

  ListView_SetExtendedListViewStyle(c.hitList, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const Text headings[kColumnCount] = {
      Text::kColumnRank,  Text::kColumnDate, Text::kColumnSender, Text::kColumnSubject, Text::kColumnConversationSize,
      Text::kColumnFolder};
  for (int i = 0; i < kColumnCount; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    // The rank and conversation-size columns hold numbers, so they are aligned right.
    column.fmt = i == kColumnRank || i == kColumnConversationSize ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = kDefaultColumnWidths[i];
    column.pszText = const_cast<wchar_t*>(UiText(headings[i]));
    column.iSubItem = i;
    ListView_InsertColumn(c.hitList, i, &column);
  }
  // Adds the conversation list's columns and hides that pane, its notice line and its button until
  // a hit is selected.
  SetUpConversationList();

  // Row height from the font, so that Japanese text fits in every box.
  HDC dc = GetDC(m_window);
  HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(m_window, dc);
  // Every row in Layout is the font's height plus 10: a tmHeight of 16 gives 26 pixels.
  m_rowHeight = metrics.tmHeight + 10;
}

// Measures the control's current text in the window's font, wrapped to width as a static control
// wraps it. It returns the height in pixels, which Layout uses to size the notice line.
int CFinderWindow::TextHeight(HWND control, int width) const {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  HDC dc = GetDC(m_window);
  HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT rect{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), length, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(m_window, dc);
  return rect.bottom - rect.top;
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

  // The 15 is only the expected number of placements; all of them take effect together at
  // EndDeferWindowPos, so the window is not redrawn once per control.
  HDWP positions = BeginDeferWindowPos(15);
  auto place = [&](HWND control, int x, int y, int w, int h) {
    // When the window is too small, a negative width or height becomes 0 rather than being passed
    // on.
    positions =
        DeferWindowPos(positions, control, nullptr, x, y, w < 0 ? 0 : w, h < 0 ? 0 : h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  int y = kMargin;
  int x = kMargin;
  place(c.searchLabel, x, y, labelWidth, row);
  x += labelWidth + kGap;
  // The search box takes whatever width is left between the label and the Find button.
  place(c.searchBox, x, y, width - x - kMargin - buttonWidth - kGap, row);
  place(c.find, width - kMargin - buttonWidth, y, buttonWidth, row);

  // Under the box, as wide as it: how the query was read; under Find, the help.
  y += row + kGap;
  place(c.reading, x, y, width - x - kMargin - buttonWidth - kGap, row);
  place(c.help, width - kMargin - buttonWidth, y, buttonWidth, row);

  y += row + kGap;
  // From the right: the page buttons, the conversation's, and Retry where it shows.
  auto buttonAt = [&](int fromRight) { return width - kMargin - fromRight * (buttonWidth + kGap) - buttonWidth; };
  place(c.nextPage, buttonAt(0), y, buttonWidth, row);
  place(c.previousPage, buttonAt(1), y, buttonWidth, row);
  place(c.conversationButton, buttonAt(2), y, buttonWidth, row);
  place(c.retry, buttonAt(3), y, buttonWidth, row);
  // The status line ends before Retry's slot even while Retry is hidden, so it keeps the same
  // width whether or not Retry shows.
  place(c.status, kMargin, y, buttonAt(3) - kGap - kMargin, row);

  y += row + kGap;
  // rest is the height left under the button row for the lists and the preview.
  const int rest = height - y - kMargin;
  const int inner = width - 2 * kMargin;
  if (!m_conversationShown) {
    // Without the conversation, the hits take 55% of rest and the preview takes the remainder less
    // one gap. With rest 600 that is 330 and 264.
    const int listHeight = rest * 55 / 100;
    place(c.hitList, kMargin, y, inner, listHeight);
    place(c.preview, kMargin, y + listHeight + kGap, inner, rest - listHeight - kGap);
  } else {
    // The hits above, the conversation in the middle with its line over it, the preview below.
    const int listHeight = rest * 28 / 100;
    // The line over the conversation takes the lines its text needs, up to a third of the room.
    const int noticeHeight = std::clamp(TextHeight(c.conversationNotice, inner) + kGap, row, rest / 3);
    // The hits take 28% of rest and the conversation takes 44% less its notice line and a gap; the
    // preview gets what is left. With rest 600 and a 26-pixel notice, that is 168 for the hits,
    // 232 for the conversation and 162 for the preview.
    const int conversationHeight = rest * 44 / 100 - noticeHeight - kGap;
    place(c.hitList, kMargin, y, inner, listHeight);
    y += listHeight + kGap;
    // noticeHeight is at least one row and at most a third of rest; longer text is cut off by the
    // control's height.
    place(c.conversationNotice, kMargin, y, inner, noticeHeight);
    y += noticeHeight;
    place(c.conversationList, kMargin, y, inner, conversationHeight);
    y += conversationHeight + kGap;
    place(c.preview, kMargin, y, inner, height - y - kMargin);
  }
  EndDeferWindowPos(positions);
}

}  // namespace corvidex_finder
