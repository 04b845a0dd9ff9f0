// The lines of the conversation pane as the window shows them: a conversation's reply tree turned into rows of text
// (the subject indented by depth, the sender, the date, every folder that holds the message) and the copy that Enter
// opens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversation.h"
#include "search_hit.h"

namespace corvidex_finder {

// Past this depth the subject is indented no further: a chain of hundreds of replies would otherwise push its
// subjects out of the column. The order of the rows still says who answers whom.
inline constexpr int kMaxShownDepth = 12;

struct ConversationRow {
  std::string subject;  // indented by depth (U+3000 a level), with a reply mark; a placeholder's text for one
  std::string sender;
  std::string date;     // as the hit list shows dates (DisplayDate)
  std::string folders;  // the folders that hold a copy, as the client names them, ", " between them
  // The copy that Enter opens: the first; nothing for a placeholder.
  std::optional<corvidex_search::SearchHit> opens;
};

struct ConversationRows {
  std::vector<ConversationRow> rows;  // one a line of the conversation, in its order
  int hitRow = -1;                    // the row of the hit the conversation was asked for
  std::size_t messages = 0;           // rows that are messages (not placeholders)
  std::size_t placeholders = 0;
};

// placeholderPattern: the subject of a placeholder row, "%1" standing for its Message-ID (e.g.
// "(not in the index) %1"). Senders and subjects are decoded for display (ForDisplay).
ConversationRows MakeConversationRows(const corvidex_search::Conversation& conversation,
                                      std::string_view placeholderPattern);

}  // namespace corvidex_finder
