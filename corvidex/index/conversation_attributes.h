// What a document holds of its message's conversation (Corvidex.conf's conversations=on), so that the conversation
// of any document is found through a few lookups per id, never by reading every document.
//
// Each message names ids: its own (Message-ID), the one it answers (In-Reply-To, else the last of References), the
// first of References, and the ids between. A conversation is every message reached through shared ids, including
// ids of messages the index does not hold. The three ids that almost every link goes through are attributes filed
// for lookup (one value a document; in the index's link table, index/conversation_link_table.h, and in attribute
// indexes of the recent-mail database): "which document is <id>", "which answer <id>", "which begin with <id>" are one
// lookup per id. The ids between are hidden words of the document, one for each: they are looked up only for an id
// that no document holds (a message deleted, never received, kept on a list), where the link through the middle of
// one list is the only one left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "index/estraier_api.h"
#include "mail/mail_message.h"
#include "mail/thread_links.h"

// The document's own Message-ID, the id it answers and its first reference, as keys (ConversationKeyValue); absent
// where the message names none.
inline constexpr const char* kConversationIdAttribute = "cvdx-id";
inline constexpr const char* kConversationParentAttribute = "cvdx-parent";
inline constexpr const char* kConversationRootAttribute = "cvdx-root";
// Every id the message names, as keys separated by single spaces, References' order first.
inline constexpr const char* kConversationNamedAttribute = "cvdx-refs";
// "1" on every document made with conversations on: a document without it was made before (one re-index adds it).
inline constexpr const char* kConversationVersionAttribute = "cvdx-thread";
inline constexpr const char* kConversationVersion = "1";

// The attributes filed for lookup: in attribute indexes (ESTIDXATTRSTR) of a database that keeps no link table.
inline constexpr const char* kConversationIndexedAttributes[] = {kConversationIdAttribute, kConversationParentAttribute,
                                                                 kConversationRootAttribute};

// A message id as an attribute value and a value of STROREQ: the key with every byte that the library splits or
// squeezes values at (blanks, commas, control characters), '%' and every byte outside ASCII written as %XX.
std::string ConversationKeyValue(std::string_view key);
// The key of such a value.
std::string ConversationKeyOfValue(std::string_view value);

// The hidden word that stands for an id named between the first and the last of a message's references: letters
// only, so that the library keeps it one word whatever it is made of.
std::string ConversationMiddleWord(std::string_view key);

// The links of a message from its header fields (names compared regardless of case).
ThreadLinks ConversationLinksOf(const CMailMessage::HeaderTable& headers);

// Adds the conversation's attributes and hidden words of links to document.
void AddConversationAttributes(const CEstraierApi& api, ESTDOC* document, const ThreadLinks& links);

// The keys of a kConversationNamedAttribute value, in order.
std::vector<std::string> SplitNamedKeys(std::string_view value);
