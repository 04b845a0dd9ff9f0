// The lines that corvidex-search --thread prints for a conversation, as UTF-8 text (the console writer converts
// them).
#pragma once

#include <string>

#include "conversation.h"

namespace corvidex_search {

// A message's line: its depth in the reply tree, a tab, then the hit line (FormatHitLine) of its first copy with n
// as its rank; a message kept in several folders has the URIs of all its copies in the URI field, separated by
// " | " (no message path holds a '|'). A placeholder's line has its depth, n, empty date, sender and URI, and
// "(not in the index) <id>" as its subject.
std::string FormatConversationLine(int n, const Conversation& conversation, std::size_t line);

// The hit's JSON (FormatHitJson) of its first copy, with "depth", "copies" (the URIs of every copy, when there is
// more than one) and "parent" (its parent's URI) or "parentId" (its parent's id, when the parent is a placeholder);
// a placeholder's object has "rank", "depth", "id" and its parent, and no "uri".
std::string FormatConversationJson(int n, const Conversation& conversation, std::size_t line);

}  // namespace corvidex_search
