#include "index_search.h"

#include "hit_merge.h"
#include "index/estraier_objects.h"
#include "index/message_document.h"
#include "library_memory.h"

namespace corvidex_search {

namespace {

// One run of the search with room for `room` ids: the hits of the live ids among them, and whether the library
// filled all the room (so more may follow). Nothing on the library's error.
struct SearchRound {
  std::vector<SearchHit> hits;
  bool full = false;
};

std::optional<SearchRound> RunSearch(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                     const std::string& order, int room, ESTDB* recent) {
  CEstCondition condition(api, MakeCondition(api, QueryForDatabase(api, db, query), order));
  if (!condition.Get()) return std::nullopt;
  api.est_cond_set_max(condition.Get(), room);

  int count = 0;
  int* ids = api.est_db_search(db, condition.Get(), &count, nullptr);
  CLibraryMemory owner(api, ids);
  if (!ids) return std::nullopt;

  SearchRound round;
  round.full = count >= room;
  for (int i = 0; i < count && static_cast<int>(round.hits.size()) < query.maxHits; ++i) {
    std::optional<SearchHit> hit = ReadHit(api, db, ids[i], recent);
    if (!hit) continue;  // removed since the search, or replaced in the recent database
    round.hits.push_back(std::move(*hit));
  }
  return round;
}

}  // namespace

std::optional<std::string> ReadAttribute(const CEstraierApi& api, ESTDB* db, int id, const char* name) {
  char* value = api.est_db_get_doc_attr(db, id, name);
  CLibraryMemory owner(api, value);
  if (!value) return std::nullopt;
  return std::string(value);
}

ESTCOND* MakeCondition(const CEstraierApi& api, const SearchQuery& query, const std::string& order) {
  ESTCOND* condition = api.est_cond_new();
  if (!condition) return nullptr;
  if (!query.phrase.empty()) api.est_cond_set_phrase(condition, query.phrase.c_str());
  for (const std::string& expression : query.attributeExpressions) api.est_cond_add_attr(condition, expression.c_str());
  if (query.attributeExpressions.empty() && !query.phrase.empty())
    api.est_cond_add_attr(condition, kEveryStoredDocument);
  if (!order.empty()) api.est_cond_set_order(condition, order.c_str());
  return condition;
}

SearchQuery QueryForDatabase(const CEstraierApi& api, ESTDB* db, const SearchQuery& query) {
  if (query.whereFilesNamed.empty()) return query;
  CEstCondition named(api, api.est_cond_new());
  if (!named.Get()) return query;
  api.est_cond_add_attr(named.Get(), kAttachmentsAttribute);  // the attribute is there
  api.est_cond_set_max(named.Get(), 1);
  int count = 0;
  int* ids = api.est_db_search(db, named.Get(), &count, nullptr);
  CLibraryMemory owner(api, ids);
  if (!ids || count == 0) return query;
  SearchQuery searched = query;
  for (const FilesNamedExpression& choice : query.whereFilesNamed) {
    if (choice.index < searched.attributeExpressions.size()) {
      searched.attributeExpressions[choice.index] = choice.expression;
    }
  }
  return searched;
}

bool HeldByRecent(const CEstraierApi& api, ESTDB* recent, const std::string& uri) {
  const int id = api.est_db_uri_to_id(recent, uri.c_str());
  if (id <= 0) return false;
  // A URI that the library still maps to an id without a document (left so by a write on a full disk) has no
  // current document there: the index's stays listed.
  return ReadAttribute(api, recent, id, "@uri").has_value();
}

std::optional<SearchHit> ReadHit(const CEstraierApi& api, ESTDB* db, int id, ESTDB* recent) {
  std::optional<std::string> uri = ReadAttribute(api, db, id, "@uri");
  if (!uri || (recent && HeldByRecent(api, recent, *uri))) return std::nullopt;
  SearchHit hit;
  hit.id = id;
  hit.uri = std::move(*uri);
  hit.date = ReadAttribute(api, db, id, "@cdate").value_or("");
  hit.from = ReadAttribute(api, db, id, "@author").value_or("");
  hit.subject = ReadAttribute(api, db, id, "@title").value_or("");
  hit.attachments = ReadAttribute(api, db, id, kAttachmentsAttribute).value_or("");
  return hit;
}

std::optional<std::vector<SearchHit>> SearchIndex(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                                  const std::string& order, ESTDB* recent) {
  int room = query.maxHits;
  for (;;) {
    std::optional<SearchRound> round = RunSearch(api, db, query, order, room, recent);
    if (!round) return std::nullopt;
    const int missing = query.maxHits - static_cast<int>(round->hits.size());
    if (missing <= 0 || !round->full) return std::move(round->hits);
    room += missing;  // the skipped ids took that many places
  }
}

std::optional<std::vector<SearchHit>> SearchIndex(const CEstraierApi& api, const DatabasePair& databases,
                                                  const SearchQuery& query, const std::string& order,
                                                  HitDatabase* failed) {
  auto fail = [&](HitDatabase database) {
    if (failed) *failed = database;
    return std::nullopt;
  };
  if (!databases.index) {  // quiet updates wrote mail before any menu job made the index
    std::optional<std::vector<SearchHit>> hits = SearchIndex(api, databases.recent, query, order);
    if (!hits) return fail(HitDatabase::kRecent);
    for (SearchHit& hit : *hits) hit.database = HitDatabase::kRecent;
    return hits;
  }
  std::optional<DatabaseResult> recent;
  if (databases.recent) {
    // Without a max: the small database's whole result, so that the merge never runs short of it.
    recent = SearchDatabase(api, databases.recent, query, order, 0);
    if (!recent) return fail(HitDatabase::kRecent);
  }
  if (!recent || recent->ids.empty()) {
    // The index's hits as the library gives them, but its stale documents of URIs the recent database holds now
    // are still not listed (a current document that no longer matches must hide them too).
    std::optional<std::vector<SearchHit>> hits = SearchIndex(api, databases.index, query, order, databases.recent);
    if (!hits) return fail(HitDatabase::kIndex);
    return hits;
  }
  // The index's whole result too: how far the merge walks it depends on the recent hits it meets on the way.
  std::optional<DatabaseResult> index = SearchDatabase(api, databases.index, query, order, 0);
  if (!index) return fail(HitDatabase::kIndex);
  CHitMerge merge(api, databases, std::move(*index), std::move(*recent), MergeOrderOf(order, !query.phrase.empty()));
  std::vector<SearchHit> hits;
  while (static_cast<int>(hits.size()) < query.maxHits) {
    std::optional<MergedHit> next = merge.Next();
    if (!next) break;
    hits.push_back(std::move(next->hit));
  }
  return hits;
}

}  // namespace corvidex_search
