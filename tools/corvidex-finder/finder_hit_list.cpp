// The list of hits: the cells of a row, the selection, the sort order of the headings, and opening a hit in the
// mail client through Pickwire.
#include "finder_window.h"

#include <commctrl.h>

#include "code_page_text.h"
#include "finder_controls.h"
#include "finder_window_parts.h"
#include "hit_date.h"
#include "hit_display.h"
#include "list_view_notify.h"
#include "message_folder.h"
#include "open_request.h"
#include "pipe_client.h"
#include "ui_text.h"
#include "wide_text.h"

namespace corvidex_finder {

namespace {

// How long a request may wait for Pickwire's pipe before the window says that the client does not answer.
constexpr DWORD kPickwireWaitMs = 3000;

// Only a missing file or a missing folder counts as gone. Any other failure to read the attributes
// (access denied, a share that does not answer) returns false, so the message is still sent to the
// client.
bool FileIsGone(const std::string& utf8Path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(utf8Path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// LVM_GETNEXTITEM searching from -1 gives the first selected row, or -1 when none is selected. The
// list allows one selection, so this is the selection.
int CFinderWindow::SelectedHit() const {
  return static_cast<int>(SendMessageW(m_controls.hitList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CFinderWindow::SelectHit(int index) {
  if (index < 0 || index >= static_cast<int>(m_page.hits.size())) return;
  // Index -1 clears selection and focus from every row first, so the focus mark does not stay on
  // the row selected before.
  ListView_SetItemState(m_controls.hitList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(m_controls.hitList, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(m_controls.hitList, index, FALSE);
}

// With no selection the first row is chosen, whatever the delta. Otherwise the new row is clamped
// into the page: with 5 hits, row 3 and delta +10 gives row 4. At either end nothing changes.
void CFinderWindow::MoveSelection(int delta) {
  const int count = static_cast<int>(m_page.hits.size());
  if (count == 0) return;
  const int current = SelectedHit();
  int next = current < 0 ? 0 : current + delta;
  if (next < 0) next = 0;
  if (next >= count) next = count - 1;
  if (next != current) SelectHit(next);
}

// index must lie within m_page.hits and m_conversationSizes; the list asks only for rows below the
// count it was given.
std::wstring CFinderWindow::CellText(int index, int column) const {
  const corvidex_search::RankedHit& ranked = m_page.hits[static_cast<std::size_t>(index)];
  const corvidex_search::SearchHit& hit = ranked.hit;
  switch (column) {
    case kColumnRank:
      // A score of 0 or more is shown after the rank: rank 3 with score 87 reads "3 (87)". A
      // negative score shows the rank alone.
      return ranked.score >= 0 ? std::to_wstring(ranked.rank) + L" (" + std::to_wstring(ranked.score) + L")"
                               : std::to_wstring(ranked.rank);
    case kColumnDate:
      return Utf8ToWide(DisplayDate(hit.date));
    case kColumnSender:
      return Utf8ToWide(hit.from);
    case kColumnSubject: {
      // The gone mark leads the subject of any URI whose file OpenMessage found missing; the
      // redraw after a failed open brings it in.
      std::wstring text = m_goneUris.count(hit.uri) ? UiText(Text::kGoneMark) : L"";
      text += Utf8ToWide(hit.subject);
      if (!hit.attachments.empty()) {
        const std::wstring names = Utf8ToWide(corvidex_search::ShownAttachmentNames(hit.attachments));
        text += FormatText(UiText(Text::kAttachmentsMark), {names});
      }
      return text;
    }
    case kColumnFolder:
      return Utf8ToWide(ClientFolderOfUri(hit.uri).value_or(""));
    case kColumnConversationSize: {
      const auto& size = m_conversationSizes[static_cast<std::size_t>(index)];
      // An empty cell means no size is known for that row; "+" marks that there are more, so 12
      // with more reads "12+".
      return size ? std::to_wstring(size->messages) + (size->more ? L"+" : L"") : L"";
    }
    default:
      return {};
  }
}

LRESULT CFinderWindow::OnNotify(NMHDR* header) {
  // The conversation list's notices have their own handler; those of any other control are
  // ignored.
  if (header->idFrom == kIdConversation) return OnConversationNotify(header);
  if (header->idFrom != kIdHitList) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW:
      FillCellText(header, static_cast<int>(m_page.hits.size()),
                   [this](int row, int column) { return CellText(row, column); });
      return 0;
    case LVN_ITEMCHANGED:
      if (const std::optional<int> row = NewlySelectedRow(header, static_cast<int>(m_page.hits.size()))) {
        ShowPreviewOf(m_page.hits[static_cast<std::size_t>(*row)].hit);
        EnableWindow(m_controls.conversationButton, TRUE);
        // ReadConversationOf returns at once while the conversation pane is hidden.
        ReadConversationOf(*row);  // when the conversation shows: it follows the selected hit
      }
      return 0;
    case NM_DBLCLK: {
      const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
      // iItem is -1 when the double click misses every row; the selected row is opened then, and
      // OpenHit ignores -1 when there is none.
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

void CFinderWindow::OpenHit(int index) {
  if (index < 0 || index >= static_cast<int>(m_page.hits.size())) return;
  // OpenMessage returns false only when the message file is gone; the redraw puts the gone mark on
  // that row.
  if (!OpenMessage(m_page.hits[static_cast<std::size_t>(index)].hit)) {
    ListView_RedrawItems(m_controls.hitList, index, index);
  }
}

// Returns false only when the message's file is missing. A refusal, a busy client or an
// undelivered request all return true, because the status line already reports each of them.
bool CFinderWindow::OpenMessage(const corvidex_search::SearchHit& hit) {
  const std::wstring subject = Utf8ToWide(hit.subject);
  const std::optional<std::string> file = MessageFileOfUri(hit.uri);
  if (file && FileIsGone(*file)) {
    m_goneUris.insert(hit.uri);
    SetStatus(UiText(Text::kMessageGone), false);
    return false;
  }
  // The URI is turned into code page 932 for the request; when it cannot be sent, the status shows
  // the reason MakeOpenRequest gives.
  const corvidex_search::OpenRequest request = corvidex_search::MakeOpenRequest(
      hit.uri, [](std::string_view utf8) { return corvidex_search::Utf8ToCodePage(utf8, 932); });
  if (!request.Ok()) {
    SetStatus(FormatText(UiText(Text::kNotSendable), {Utf8ToWide(request.refusal)}), false);
    return true;
  }
  SetStatus(FormatText(UiText(Text::kOpening), {subject}), false);
  // Paints the opening notice now, because SendRequest may block this thread for up to
  // kPickwireWaitMs (3 s) while the window cannot repaint.
  UpdateWindow(m_controls.status);
  const HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const pickwire::SendResult sent = pickwire::SendRequest(request.request, kPickwireWaitMs);
  SetCursor(previousCursor);
  switch (sent.outcome) {
    case pickwire::SendOutcome::kSent:
      SetStatus(FormatText(UiText(Text::kOpened), {subject}), false);
      return true;
    case pickwire::SendOutcome::kStayedBusy:
      SetStatus(UiText(Text::kPickwireBusy), false);
      return true;
    default:
      SetStatus(UiText(Text::kNotDelivered), false);
      return true;
  }
}

// The date heading flips between newest and oldest; from any other shown order it gives newest.
// The rank heading gives relevance, and other headings do nothing. The choice is kept with
// m_lastMeaning, and the search runs again from its first page.
void CFinderWindow::SortBy(int column) {
  if (!m_searchedOnce) return;  // no hits to order yet
  HitOrder order = m_shownOrder;
  if (column == kColumnDate) {
    order = m_shownOrder == HitOrder::kNewest ? HitOrder::kOldest : HitOrder::kNewest;
  } else if (column == kColumnRank) {
    order = HitOrder::kRelevance;
  } else {
    return;
  }
  m_orderChoice = OrderChoice{order, m_lastMeaning};
  Search(0);
}

void CFinderWindow::ShowOrder(HitOrder order) {
  m_shownOrder = order;
  // The heading of the order in use carries the arrow: the date's up or down, the rank's down (best first).
  const HWND header = ListView_GetHeader(m_controls.hitList);
  for (int i = 0; i < kColumnCount; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, i, &item);
    // Both arrows are cleared on every heading first, so at most one heading carries an arrow.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == kColumnDate && order == HitOrder::kNewest) item.fmt |= HDF_SORTDOWN;
    if (i == kColumnDate && order == HitOrder::kOldest) item.fmt |= HDF_SORTUP;
    if (i == kColumnRank && order == HitOrder::kRelevance) item.fmt |= HDF_SORTDOWN;
    Header_SetItem(header, i, &item);
  }
}

}  // namespace corvidex_finder
