#include "conversation_sizes.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "conversation.h"
#include "index/conversation_attributes.h"
#include "index_search.h"

namespace corvidex_search {

namespace {

bool CarriesLinks(const CEstraierApi& api, ESTDB* database, int id) {
  return database && ReadAttribute(api, database, id, kConversationVersionAttribute).has_value();
}

}  // namespace

std::vector<std::optional<ConversationSize>> ConversationSizesOf(const CEstraierApi& api, const DatabasePair& databases,
                                                                 const std::vector<RankedHit>& hits,
                                                                 const ConversationSizeLimits& limits) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.maxSeconds));
  std::vector<std::optional<ConversationSize>> sizes(hits.size());
  // Every document of a conversation found has that conversation's size: a page of hits from one long thread is
  // one walk, and a document met in a walk that reached the cap is in a conversation at least that long.
  std::map<std::pair<HitDatabase, int>, ConversationSize> known;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const SearchHit& hit = hits[i].hit;
    if (const auto found = known.find({hit.database, hit.id}); found != known.end()) {
      sizes[i] = found->second;
      continue;
    }
    if (Clock::now() >= deadline || !CarriesLinks(api, databases.Of(hit.database), hit.id)) continue;
    const std::optional<Conversation> conversation = FindConversation(api, databases, hit, limits.maxMessages);
    if (!conversation || conversation->lines.empty()) continue;
    ConversationSize size;
    size.messages = static_cast<int>(std::count_if(conversation->lines.begin(), conversation->lines.end(),
                                                   [](const ConversationLine& line) { return !line.IsPlaceholder(); }));
    size.more = conversation->cut;
    for (const ConversationLine& line : conversation->lines) {
      for (const SearchHit& copy : line.copies) known[{copy.database, copy.id}] = size;
    }
    sizes[i] = size;
  }
  return sizes;
}

}  // namespace corvidex_search
