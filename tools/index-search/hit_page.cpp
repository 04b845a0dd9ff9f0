#include "hit_page.h"

#include "index/estraier_objects.h"
#include "library_memory.h"

namespace corvidex_search {

namespace {

struct IdsRound {
  std::vector<int> ids;
  std::vector<int> scores;
};

std::optional<IdsRound> SearchIds(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                  const std::string& order, int skip) {
  CEstCondition condition(api, MakeCondition(api, query, order));
  if (!condition.Get()) return std::nullopt;
  api.est_cond_set_skip(condition.Get(), skip);
  int count = 0;
  int* ids = api.est_db_search(db, condition.Get(), &count, nullptr);
  CLibraryMemory owner(api, ids);
  if (!ids) return std::nullopt;
  IdsRound round;
  round.ids.assign(ids, ids + (count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) round.scores.push_back(api.est_cond_score(condition.Get(), i));
  return round;
}

}  // namespace

std::optional<HitPage> SearchHitPage(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize) {
  if (skip < 0) skip = 0;
  std::optional<IdsRound> round = SearchIds(api, db, query, order, skip);
  if (!round) return std::nullopt;
  HitPage page;
  if (round->ids.empty() && skip > 0) {
    // The result shrank below the page since the count was taken: count it again from the start.
    std::optional<IdsRound> whole = SearchIds(api, db, query, order, 0);
    if (!whole) return std::nullopt;
    page.total = static_cast<int>(whole->ids.size());
    return page;
  }
  page.total = skip + static_cast<int>(round->ids.size());
  for (std::size_t i = 0; i < round->ids.size() && static_cast<int>(page.hits.size()) < pageSize; ++i) {
    std::optional<SearchHit> hit = ReadHit(api, db, round->ids[i]);
    if (!hit) continue;  // removed or replaced since the last optimisation
    page.hits.push_back(RankedHit{skip + static_cast<int>(i) + 1, round->scores[i], std::move(*hit)});
  }
  return page;
}

}  // namespace corvidex_search
