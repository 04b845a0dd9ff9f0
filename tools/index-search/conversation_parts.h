// The two halves of finding a conversation (conversation.h): gathering the documents linked to a hit, and laying
// them out as a reply tree.
#pragma once

#include <string>
#include <vector>

#include "conversation.h"
#include "search_hit.h"

namespace corvidex_search {

// A document of a conversation with its links as keys ("<...>"; empty when absent).
struct LinkedDocument {
  SearchHit hit;
  std::string id;
  std::string parent;
  std::vector<std::string> named;  // every id it names, References' order first
  bool linked = false;             // made with conversations on
};

// The documents, the hit's among them at hitDocument, in a tree of lines (Conversation's fields but cut and
// madeWithoutLinks, which the caller sets). Documents of one id are one line; an id that documents name as the one
// they answer, or before it in their References, and that no document holds, is a placeholder line. Loops are cut
// at the oldest message of each.
Conversation LayOutConversation(const std::vector<LinkedDocument>& documents, std::size_t hitDocument);

}  // namespace corvidex_search
