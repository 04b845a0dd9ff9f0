// How many messages the conversation of each hit of a page holds, for the hit list: worth showing only while it is
// cheap, so each conversation is followed no further than a cap and the page no longer than a time budget; a hit
// left over, or a document stored without conversation links, has no size.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "database_pair.h"
#include "hit_page.h"
#include "index/estraier_api.h"

namespace corvidex_search {

struct ConversationSize {
  int messages = 0;   // the messages found (placeholders for messages the index lacks are not counted)
  bool more = false;  // the cap was reached: at least that many
};

struct ConversationSizeLimits {
  std::size_t maxMessages = 100;  // a conversation is followed as far as this many messages
  double maxSeconds = 0.3;        // the page's sizes are read for at most this long, then the rest have none
};

// One entry a hit of hits, in their order. Only documents that carry the conversation links are followed: on a
// database stored without them a conversation would be looked for by reading every document.
std::vector<std::optional<ConversationSize>> ConversationSizesOf(const CEstraierApi& api, const DatabasePair& databases,
                                                                 const std::vector<RankedHit>& hits,
                                                                 const ConversationSizeLimits& limits = {});

}  // namespace corvidex_search
