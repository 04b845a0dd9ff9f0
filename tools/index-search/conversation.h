// The conversation of a hit: every message of the index and the recent-mail database linked to it through their
// Message-ID, In-Reply-To and References, also through ids of messages that neither holds, laid out as a reply tree.
// Found through the links of documents made with Corvidex.conf's conversations=on (index/conversation_attributes.h),
// filed in the index's link table and the recent-mail database's attribute indexes: a few lookups per id, never a
// read of every document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "database_pair.h"
#include "index/estraier_api.h"
#include "search_hit.h"

namespace corvidex_search {

// One line of a conversation: a message (every document of one Message-ID: a copy in each folder that holds it), or
// a placeholder for an id that messages name and no document holds.
struct ConversationLine {
  std::vector<SearchHit> copies;  // oldest folder order of the databases; empty for a placeholder
  std::string id;                 // the Message-ID as a key ("<...>"); empty for a message that has none
  int depth = 0;                  // 0 for a line without a parent
  int parent = -1;                // the line of its parent, -1 for none

  bool IsPlaceholder() const { return copies.empty(); }
};

struct Conversation {
  // In the order of the reply tree: a line before its answers, lines of one parent oldest first.
  std::vector<ConversationLine> lines;
  // More messages are linked than maxMessages: the lines are those found first, nearest the hit.
  bool cut = false;
  // Documents of the conversation made before conversations were on (they carry no links): the conversation may
  // lack messages until the index is made again with the setting on. True for the hit's own document too.
  bool madeWithoutLinks = false;
  // The line of the hit the conversation was asked for.
  int hitLine = -1;
};

// Far more than any conversation a person reads; a list's thread of thousands still fits.
inline constexpr std::size_t kMaxConversationMessages = 5000;

// The conversation of hit (a document of databases). Nothing on the library's error.
std::optional<Conversation> FindConversation(const CEstraierApi& api, const DatabasePair& databases,
                                             const SearchHit& hit, std::size_t maxMessages = kMaxConversationMessages);

}  // namespace corvidex_search
