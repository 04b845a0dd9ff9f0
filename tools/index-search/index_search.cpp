#include "index_search.h"

#include "index/estraier_objects.h"
#include "library_memory.h"

namespace corvidex_search {

namespace {

// The value of attribute name of document id; nothing when the library gives none.
std::optional<std::string> ReadAttribute(const CEstraierApi& api, ESTDB* db, int id, const char* name) {
  char* value = api.est_db_get_doc_attr(db, id, name);
  CLibraryMemory owner(api, value);
  if (!value) return std::nullopt;
  return std::string(value);
}

// One run of the search with room for `room` ids: the hits of the live ids among them, and whether the library
// filled all the room (so more may follow). Nothing on the library's error.
struct SearchRound {
  std::vector<SearchHit> hits;
  bool full = false;
};

std::optional<SearchRound> RunSearch(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                     const std::string& order, int room) {
  CEstCondition condition(api, MakeCondition(api, query, order));
  if (!condition.Get()) return std::nullopt;
  api.est_cond_set_max(condition.Get(), room);

  int count = 0;
  int* ids = api.est_db_search(db, condition.Get(), &count, nullptr);
  CLibraryMemory owner(api, ids);
  if (!ids) return std::nullopt;

  SearchRound round;
  round.full = count >= room;
  for (int i = 0; i < count && static_cast<int>(round.hits.size()) < query.maxHits; ++i) {
    std::optional<SearchHit> hit = ReadHit(api, db, ids[i]);
    if (!hit) continue;  // removed or replaced since the last optimisation
    round.hits.push_back(std::move(*hit));
  }
  return round;
}

}  // namespace

ESTCOND* MakeCondition(const CEstraierApi& api, const SearchQuery& query, const std::string& order) {
  ESTCOND* condition = api.est_cond_new();
  if (!condition) return nullptr;
  if (!query.phrase.empty()) api.est_cond_set_phrase(condition, query.phrase.c_str());
  for (const std::string& expression : query.attributeExpressions) api.est_cond_add_attr(condition, expression.c_str());
  if (!order.empty()) api.est_cond_set_order(condition, order.c_str());
  return condition;
}

std::optional<SearchHit> ReadHit(const CEstraierApi& api, ESTDB* db, int id) {
  std::optional<std::string> uri = ReadAttribute(api, db, id, "@uri");
  if (!uri) return std::nullopt;
  SearchHit hit;
  hit.id = id;
  hit.uri = std::move(*uri);
  hit.date = ReadAttribute(api, db, id, "@cdate").value_or("");
  hit.from = ReadAttribute(api, db, id, "@author").value_or("");
  hit.subject = ReadAttribute(api, db, id, "@title").value_or("");
  return hit;
}

std::optional<std::vector<SearchHit>> SearchIndex(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                                  const std::string& order) {
  int room = query.maxHits;
  for (;;) {
    std::optional<SearchRound> round = RunSearch(api, db, query, order, room);
    if (!round) return std::nullopt;
    const int missing = query.maxHits - static_cast<int>(round->hits.size());
    if (missing <= 0 || !round->full) return std::move(round->hits);
    room += missing;  // the skipped ids took that many places
  }
}

}  // namespace corvidex_search
