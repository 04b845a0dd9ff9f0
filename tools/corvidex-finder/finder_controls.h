// The window class and the control identifiers of corvidex-finder's window; test programs that drive the window
// with messages find its parts by them.
#pragma once

namespace corvidex_finder {

constexpr wchar_t kFinderWindowClass[] = L"CorvidexFinderWindow";

enum ControlId : int {
  kIdSearchLabel = 100,
  kIdSearchBox = 101,
  kIdStatus = 110,
  kIdRetry = 111,
  kIdPreviousPage = 112,
  kIdNextPage = 113,
  kIdHitList = 114,
  kIdPreview = 115,
  kIdReading = 116,             // the line under the search box: how the query was read
  kIdHelp = 117,                // the button that shows how to write a query (F1 too)
  kIdConversationButton = 118,  // shows the selected hit's conversation (Ctrl+T too)
  kIdConversationNotice = 119,  // the line over the conversation: how many messages, and what it may lack
  kIdConversation = 120,        // the conversation's messages, one a row
  // The Find button is the window's default button: Enter anywhere but in the list runs the search.
  kIdFind = 1,  // IDOK
};

}  // namespace corvidex_finder
