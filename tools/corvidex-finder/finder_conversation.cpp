// The conversation pane: the selected hit's conversation as rows under the hits (the subject indented by the reply
// tree), read on a thread of its own as the hits are, with the line over it that says how many messages it holds and
// what it may lack; Enter or a double click shows a row's message in the mail client as a hit is shown.
#include "finder_window.h"

#include <commctrl.h>

#include "busy_retry.h"
#include "finder_controls.h"
#include "finder_window_parts.h"
#include "hit_display.h"
#include "list_view_notify.h"
#include "preview_text.h"
#include "result_paging.h"
#include "ui_text.h"
#include "wide_text.h"

namespace corvidex_finder {

void CFinderWindow::SetUpConversationList() {
  const HWND list = m_controls.conversationList;
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const Text headings[kConversationColumnCount] = {Text::kColumnSubject, Text::kColumnSender, Text::kColumnDate,
                                                   Text::kColumnFolder};
  for (int i = 0; i < kConversationColumnCount; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = kConversationColumnWidths[i];
    column.pszText = const_cast<wchar_t*>(UiText(headings[i]));
    column.iSubItem = i;
    ListView_InsertColumn(list, i, &column);
  }
  ShowWindow(list, SW_HIDE);
  ShowWindow(m_controls.conversationNotice, SW_HIDE);
  EnableWindow(m_controls.conversationButton, FALSE);
}

void CFinderWindow::ToggleConversation() {
  if (m_conversationShown) {
    BackToHits();
    return;
  }
  const int hit = SelectedHit();
  if (hit < 0) {
    SetStatus(UiText(Text::kConversationNoHit), false);
    return;
  }
  m_conversationShown = true;
  ShowWindow(m_controls.conversationNotice, SW_SHOW);
  ShowWindow(m_controls.conversationList, SW_SHOW);
  Layout();
  ReadConversationOf(hit);
  SetFocus(m_controls.conversationList);
}

void CFinderWindow::HideConversation() {
  ++m_conversationGeneration;  // a conversation still being read is shown no more
  m_conversationRead.Forget();
  m_busyConversation.reset();
  KillTimer(m_window, kConversationBusyRetryTimer);
  if (!m_conversationShown) return;
  m_conversationShown = false;
  const bool hadFocus = GetFocus() == m_controls.conversationList;
  ShowWindow(m_controls.conversationNotice, SW_HIDE);
  ShowWindow(m_controls.conversationList, SW_HIDE);
  ListView_SetItemCountEx(m_controls.conversationList, 0, 0);
  m_conversation = {};
  Layout();
  if (hadFocus) SetFocus(m_controls.hitList);
}

void CFinderWindow::BackToHits() {
  const bool wasShown = m_conversationShown;
  HideConversation();
  SetFocus(m_controls.hitList);
  // The preview goes back to the selected hit from the message of the conversation it may show.
  if (const int hit = SelectedHit(); wasShown && hit >= 0) {
    ShowPreviewOf(m_page.hits[static_cast<std::size_t>(hit)].hit);
  }
}

void CFinderWindow::ReadConversationOf(int hitIndex) {
  if (!m_conversationShown || hitIndex < 0 || hitIndex >= static_cast<int>(m_page.hits.size())) return;
  ++m_conversationGeneration;
  m_busyConversation.reset();
  KillTimer(m_window, kConversationBusyRetryTimer);
  m_conversation = {};
  ListView_SetItemCountEx(m_controls.conversationList, 0, 0);
  SetConversationNotice(UiText(Text::kConversationReading));
  m_conversationRead.Ask(
      ConversationRequest{m_page.hits[static_cast<std::size_t>(hitIndex)].hit, m_conversationGeneration});
  StartPendingConversation();
}

void CFinderWindow::RetryBusyConversation() {
  KillTimer(m_window, kConversationBusyRetryTimer);
  if (!m_busyConversation || m_conversationRead.Waiting()) return;  // another read was asked for meanwhile
  m_conversationRead.Ask(std::move(*m_busyConversation));
  m_busyConversation.reset();
  StartPendingConversation();
}

void CFinderWindow::StartPendingConversation() {
  // Without a thread the read ran here, as the search does then; a running read starts the next when it is done.
  if (auto done = m_conversationRead.StartWaiting(m_window);
      done && done->request.generation == m_conversationGeneration) {
    ShowConversation(done->request, done->outcome);
  }
}

void CFinderWindow::OnConversationDone(LPARAM lParam) {
  std::unique_ptr<ConversationRead::Done> done = m_conversationRead.Take(lParam);
  if (done->request.generation == m_conversationGeneration && m_conversationShown) {
    ShowConversation(done->request, done->outcome);
  }
  StartPendingConversation();
}

void CFinderWindow::ShowConversation(const ConversationRequest& request, ConversationOutcome& outcome) {
  if (!outcome.failure.Ok()) {
    SetConversationNotice(FailureText(outcome.failure));
    if (outcome.failure.problem == IndexProblem::kBusy) {
      // Asked again for the same hit while the pane shows it; a search or another hit starts anew.
      m_busyConversation = request;
      SetTimer(m_window, kConversationBusyRetryTimer, kBusyRetryMilliseconds, nullptr);
    }
    return;
  }
  const corvidex_search::Conversation& conversation = *outcome.conversation;
  if (conversation.lines.empty()) {
    SetConversationNotice(UiText(Text::kPreviewGone));
    return;
  }
  m_conversation = MakeConversationRows(conversation, WideToUtf8(UiText(Text::kConversationPlaceholder)));
  std::wstring notice = FormatText(UiText(Text::kConversationSummary),
                                   {Utf8ToWide(GroupDigits(static_cast<int>(m_conversation.messages)))});
  if (conversation.cut) {
    notice += L"\r\n" + FormatText(UiText(Text::kConversationCut),
                                   {Utf8ToWide(GroupDigits(static_cast<int>(m_conversation.messages)))});
  }
  if (conversation.madeWithoutLinks) {
    notice += L"\r\n" + std::wstring(UiText(Text::kConversationWithoutLinks));
  }
  SetConversationNotice(notice);
  const HWND list = m_controls.conversationList;
  ListView_SetItemCountEx(list, static_cast<int>(m_conversation.rows.size()), 0);
  InvalidateRect(list, nullptr, TRUE);
  const int row = m_conversation.hitRow >= 0 ? m_conversation.hitRow : 0;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

void CFinderWindow::SetConversationNotice(const std::wstring& text) {
  SetWindowTextW(m_controls.conversationNotice, text.c_str());
  Layout();  // as many lines as it takes
}

int CFinderWindow::SelectedConversationRow() const {
  return static_cast<int>(
      SendMessageW(m_controls.conversationList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::wstring CFinderWindow::ConversationCellText(int row, int column) const {
  const ConversationRow& shown = m_conversation.rows[static_cast<std::size_t>(row)];
  switch (column) {
    case kConversationSubject: {
      const bool gone = shown.opens && m_goneUris.count(shown.opens->uri);
      return (gone ? UiText(Text::kGoneMark) : L"") + Utf8ToWide(shown.subject);
    }
    case kConversationSender:
      return Utf8ToWide(shown.sender);
    case kConversationDate:
      return Utf8ToWide(shown.date);
    case kConversationFolders:
      return Utf8ToWide(shown.folders);
    default:
      return {};
  }
}

LRESULT CFinderWindow::OnConversationNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW:
      FillCellText(header, static_cast<int>(m_conversation.rows.size()),
                   [this](int row, int column) { return ConversationCellText(row, column); });
      return 0;
    case LVN_ITEMCHANGED:
      // The preview follows the selected message; a placeholder has none to show.
      if (const std::optional<int> row = NewlySelectedRow(header, static_cast<int>(m_conversation.rows.size()))) {
        const ConversationRow& shown = m_conversation.rows[static_cast<std::size_t>(*row)];
        if (shown.opens) {
          ShowPreviewOf(corvidex_search::ForDisplay(*shown.opens));
        } else {
          ClearPreview(m_controls.preview);
        }
      }
      return 0;
    case NM_DBLCLK: {
      const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
      OpenConversationRow(activate->iItem >= 0 ? activate->iItem : SelectedConversationRow());
      return 0;
    }
    default:
      return 0;
  }
}

void CFinderWindow::OpenConversationRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_conversation.rows.size())) return;
  const ConversationRow& shown = m_conversation.rows[static_cast<std::size_t>(row)];
  if (!shown.opens) return;  // a placeholder: no message to show
  if (!OpenMessage(corvidex_search::ForDisplay(*shown.opens)))
    ListView_RedrawItems(m_controls.conversationList, row, row);
}

}  // namespace corvidex_finder
