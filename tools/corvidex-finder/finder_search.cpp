// The search: what the box asks for, read by the query language (the line under the box says how), run on a thread
// of its own, and what it found or why it failed shown in the list and the status line.
#include "finder_window.h"

#include <commctrl.h>

#include <cwchar>

#include "busy_retry.h"
#include "finder_controls.h"
#include "finder_window_parts.h"
#include "hit_display.h"
#include "preview_text.h"
#include "query_clock.h"
#include "ui_text.h"
#include "wide_text.h"

namespace corvidex_finder {

namespace {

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

}  // namespace

void CFinderWindow::Search(int skip) {
  const FinderQuery query =
      BuildFinderQuery(FieldText(m_controls.searchBox), m_orderChoice, corvidex_search::CurrentQueryClock());
  m_lastMeaning = query.meaning;
  ShowReading(query);
  ShowOrder(query.order);
  m_searchedOnce = true;
  ++m_generation;  // whatever runs now is out of date
  m_searchRead.Forget();

  HideConversation();  // it was the conversation of a hit of the page that goes now
  EnableWindow(m_controls.conversationButton, FALSE);
  m_page = {};
  m_position = {};
  ListView_SetItemCountEx(m_controls.hitList, 0, 0);
  ClearPreview(m_controls.preview);
  if (query.Empty()) {
    UpdatePagingButtons();
    SetStatus(UiText(Text::kNothingToSearch), false);
    return;
  }

  m_searchRead.Ask(SearchRequest{query, skip, m_generation});
  SetStatus(UiText(Text::kSearching), false);
  StartPendingSearch();
}

void CFinderWindow::StartPendingSearch() {
  // Without a thread the search ran here; a running search starts the next when it is done.
  if (auto done = m_searchRead.StartWaiting(m_window); done && done->request.generation == m_generation) {
    ShowOutcome(done->request, done->outcome);
  }
}

void CFinderWindow::OnSearchDone(LPARAM lParam) {
  std::unique_ptr<SearchRead::Done> done = m_searchRead.Take(lParam);
  if (done->request.generation == m_generation) ShowOutcome(done->request, done->outcome);
  StartPendingSearch();
}

void CFinderWindow::ShowReading(const FinderQuery& query) {
  // A typo is no error: what was not understood was searched as words or left out, and this line says so.
  std::wstring line;
  if (!query.Empty()) line = FormatText(UiText(Text::kReading), {Utf8ToWide(query.reading)});
  if (!query.notUnderstood.empty()) {
    std::wstring pieces;
    for (const std::string& piece : query.notUnderstood) pieces += (pieces.empty() ? L"" : L", ") + Utf8ToWide(piece);
    line += FormatText(UiText(Text::kNotUnderstood), {pieces});
  }
  // The package's estraier.dll has no regular expressions: a [RX] wildcard would make the whole search find nothing.
  if (!query.unavailable.empty()) {
    std::wstring pieces;
    for (const std::string& piece : query.unavailable) pieces += (pieces.empty() ? L"" : L", ") + Utf8ToWide(piece);
    line += FormatText(UiText(Text::kUnavailable), {pieces});
  }
  SetWindowTextW(m_controls.reading, (line.empty() ? std::wstring(UiText(Text::kReadingHint)) : line).c_str());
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
  m_conversationSizes = std::move(outcome.conversationSizes);
  m_conversationSizes.resize(m_page.hits.size());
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

std::wstring FailureText(const IndexFailure& failure) {
  switch (failure.problem) {
    case IndexProblem::kNoConfiguration:
      return FormatText(UiText(Text::kNoConfiguration), {failure.detail});
    case IndexProblem::kNoLibrary:
      return UiText(Text::kNoLibrary);
    case IndexProblem::kIncompleteLibrary:
      return UiText(Text::kIncompleteLibrary);
    case IndexProblem::kMissing:
      return FormatText(UiText(Text::kIndexMissing), {failure.detail});
    case IndexProblem::kBusy:
      return UiText(Text::kIndexBusy);
    case IndexProblem::kDamaged:
      return FormatText(UiText(Text::kIndexDamaged), {failure.detail});
    case IndexProblem::kUnreadable:
      return FormatText(UiText(Text::kIndexUnreadable), {failure.detail, failure.libraryMessage});
    case IndexProblem::kNone:
      break;
  }
  return {};
}

void CFinderWindow::ShowFailure(const IndexFailure& failure) {
  if (failure.Ok()) return;
  SetStatus(FailureText(failure), true);
  if (failure.problem == IndexProblem::kBusy) SetTimer(m_window, kBusyRetryTimer, kBusyRetryMilliseconds, nullptr);
}

void CFinderWindow::SetStatus(const std::wstring& text, bool offerRetry) {
  SetWindowTextW(m_controls.status, text.c_str());
  ShowWindow(m_controls.retry, offerRetry ? SW_SHOW : SW_HIDE);
}

void CFinderWindow::UpdatePagingButtons() {
  EnableWindow(m_controls.previousPage, m_position.HasPrevious());
  EnableWindow(m_controls.nextPage, m_position.HasNext());
}

}  // namespace corvidex_finder
