// The search window: the search box and how it read the query, the page of hits, the conversation of the selected hit,
// the preview of the selected hit or message, the status line and the buttons to retry and to page.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "background_read.h"
#include "conversation_rows.h"
#include "finder_query.h"
#include "finder_window_parts.h"
#include "hit_page.h"
#include "index_session.h"
#include "result_paging.h"

namespace corvidex_finder {

class CFinderWindow {
 public:
  explicit CFinderWindow(std::optional<std::string> indexDir);
  ~CFinderWindow();
  CFinderWindow(const CFinderWindow&) = delete;
  CFinderWindow& operator=(const CFinderWindow&) = delete;

  // Creates and shows the window; false when it cannot be created.
  bool Create(HINSTANCE instance, int showCommand);
  HWND Handle() const { return m_window; }
  // Keyboard handling of the message loop (dialog keys, Ctrl+F); true when msg was handled.
  bool PreTranslate(MSG& msg);

 private:
  // finder_window.cpp: the message map, the keys and the commands.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SearchBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, int code);
  void OnDefaultKey();  // Enter
  void OnEscape();
  void ShowHelp();  // F1 or the help button

  // finder_layout.cpp
  void CreateControls();
  void Layout();
  int TextHeight(HWND control, int width) const;  // of the control's text, broken into lines of width

  // A search to run on the search thread, and what it found.
  struct SearchRequest {
    FinderQuery query;
    int skip = 0;
    unsigned generation = 0;  // the Search call that asked for it
  };
  using SearchRead = CBackgroundRead<SearchRequest, PageOutcome>;

  // finder_search.cpp. Searches what the box says from hit skip + 1 on. The search runs on a thread of its own, so that
  // the window stays responsive however long the library takes; the hits are shown when it is done (OnSearchDone),
  // unless a newer search was asked for meanwhile, which then runs next.
  void Search(int skip);
  void StartPendingSearch();
  void OnSearchDone(LPARAM done);
  void ShowReading(const FinderQuery& query);
  void ShowOutcome(const SearchRequest& request, PageOutcome& outcome);
  void ShowFailure(const IndexFailure& failure);
  void SetStatus(const std::wstring& text, bool offerRetry);
  void UpdatePagingButtons();

  // finder_hit_list.cpp
  LRESULT OnNotify(NMHDR* header);
  int SelectedHit() const;
  void SelectHit(int index);
  void MoveSelection(int delta);
  void OpenHit(int index);
  // Asks the mail client through Pickwire to show hit's message; false when its file is gone (then marked so).
  bool OpenMessage(const corvidex_search::SearchHit& hit);
  void SortBy(int column);
  void ShowOrder(HitOrder order);  // the arrow on the heading of the order in use
  std::wstring CellText(int index, int column) const;

  // finder_preview.cpp
  static LRESULT CALLBACK PreviewProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data);
  void ShowPreviewOf(const corvidex_search::SearchHit& hit);

  // A conversation to read on its thread, and what was read.
  struct ConversationRequest {
    corvidex_search::SearchHit hit;
    unsigned generation = 0;
  };
  using ConversationRead = CBackgroundRead<ConversationRequest, ConversationOutcome>;

  // finder_conversation.cpp. The pane under the hits that shows the selected hit's conversation (Ctrl+T or the
  // button, again or Esc to go back); read on a thread of its own as the hits are, shown when it is done.
  void SetUpConversationList();
  void ToggleConversation();
  void ReadConversationOf(int hitIndex);
  void HideConversation();
  void BackToHits();  // the conversation hidden, the focus and the preview on the selected hit
  void StartPendingConversation();
  void RetryBusyConversation();
  void OnConversationDone(LPARAM done);
  void ShowConversation(const ConversationRequest& request, ConversationOutcome& outcome);
  void SetConversationNotice(const std::wstring& text);
  LRESULT OnConversationNotify(NMHDR* header);
  int SelectedConversationRow() const;
  void OpenConversationRow(int row);
  std::wstring ConversationCellText(int row, int column) const;

  // finder_settings_file.cpp. Puts the window where it was last time and gives the columns their widths; true when it
  // was maximized.
  bool LoadSettings();
  void SaveSettings() const;

  HWND m_window = nullptr;
  HFONT m_font = nullptr;
  HACCEL m_accelerators = nullptr;
  struct Controls {
    HWND searchLabel, searchBox, find, reading, help, status, retry, previousPage, nextPage, hitList, preview;
    HWND conversationButton, conversationNotice, conversationList;
  } m_controls{};

  CIndexSession m_session;
  SearchRead m_searchRead{kSearchDoneMessage, [this](const SearchRequest& request) {
                            return m_session.SearchPage(request.query.query, request.query.orderExpression,
                                                        request.skip, kPageSize);
                          }};
  unsigned m_generation = 0;
  OrderChoice m_orderChoice;                     // picked at a heading, for the query it was picked for
  std::string m_lastMeaning;                     // of the query last searched for: a heading's choice is for it
  HitOrder m_shownOrder = HitOrder::kRelevance;  // the order of that search
  bool m_searchedOnce = false;
  bool m_typingPending = false;      // the box changed and the pause timer runs
  std::vector<std::string> m_words;  // to mark in the preview
  corvidex_search::HitPage m_page;
  std::vector<std::optional<corvidex_search::ConversationSize>> m_conversationSizes;  // one a hit of m_page
  PagePosition m_position;
  std::set<std::string> m_goneUris;  // hits whose message was found gone on opening (ids are per database)
  int m_rowHeight = 24;

  ConversationRead m_conversationRead{kConversationDoneMessage, [this](const ConversationRequest& request) {
                                        return m_session.ReadConversation(request.hit);
                                      }};
  std::optional<ConversationRequest> m_busyConversation;  // found the index busy: asked again by the timer
  unsigned m_conversationGeneration = 0;
  bool m_conversationShown = false;
  ConversationRows m_conversation;
};

}  // namespace corvidex_finder
