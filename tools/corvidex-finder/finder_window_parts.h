// What the files of the search window share: the columns of the hit list and of the conversation, the messages that
// bring a search's result and a conversation from their threads to the window, and the texts of failures.
#pragma once

#include <windows.h>

#include <string>

#include "index_session.h"

namespace corvidex_finder {

constexpr UINT kSearchDoneMessage = WM_APP + 1;        // lParam: a search's outcome, for CBackgroundRead::Take
constexpr UINT kConversationDoneMessage = WM_APP + 2;  // lParam: a conversation's outcome, the same

// The size of a hit's conversation stands beside its subject, where the eye is; widths saved before that column
// existed are those of the others (finder_settings_file.cpp).
enum Column {
  kColumnRank,
  kColumnDate,
  kColumnSender,
  kColumnSubject,
  kColumnConversationSize,
  kColumnFolder,
  kColumnCount
};
constexpr int kDefaultColumnWidths[kColumnCount] = {70, 130, 220, 350, 50, 170};

// The conversation shows the reply tree in its subject column, so that column comes first.
enum ConversationColumn {
  kConversationSubject,
  kConversationSender,
  kConversationDate,
  kConversationFolders,
  kConversationColumnCount
};
constexpr int kConversationColumnWidths[kConversationColumnCount] = {340, 200, 130, 240};

// What the window says of a failure to read the index, in the status line or the conversation pane.
std::wstring FailureText(const IndexFailure& failure);

}  // namespace corvidex_finder
