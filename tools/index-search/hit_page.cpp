/*
 * Builds one page of a search result with the count of the whole. The single-database overload
 * lets the library skip and reads only the page's hits; the pair overload either falls back to it
 * or runs both whole results through CHitMerge, passing skip listed hits and then taking up to
 * pageSize.
 */
#include "hit_page.h"

#include "hit_merge.h"

namespace corvidex_search {

std::optional<HitPage> SearchHitPage(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize, ESTDB* recent) {
  if (skip < 0) skip = 0;
  std::optional<DatabaseResult> round = SearchDatabase(api, db, query, order, skip);
  if (!round) return std::nullopt;
  HitPage page;
  if (round->ids.empty() && skip > 0) {
    // The result shrank below the page since the count was taken: count it again from the start.
    std::optional<DatabaseResult> whole = SearchDatabase(api, db, query, order, 0);
    if (!whole) return std::nullopt;
    page.total = static_cast<int>(whole->ids.size());
    return page;
  }
  // The library skipped the first skip ids itself, so the whole count is skip plus what is left:
  // skip 40 with 13 ids left gives 53.
  page.total = skip + static_cast<int>(round->ids.size());
  for (std::size_t i = 0; i < round->ids.size() && static_cast<int>(page.hits.size()) < pageSize; ++i) {
    std::optional<SearchHit> hit = ReadHit(api, db, round->ids[i], recent);
    if (!hit) continue;  // removed since the search
    // Rank follows the place in the result, so a passed-over id leaves a gap: with skip 20, a
    // removed id at i 1 gives ranks 21, 23.
    page.hits.push_back(RankedHit{skip + static_cast<int>(i) + 1, round->scores[i], std::move(*hit)});
  }
  return page;
}

std::optional<HitPage> SearchHitPage(const CEstraierApi& api, const DatabasePair& databases, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize, HitDatabase* failed) {
  auto fail = [&](HitDatabase database) {
    if (failed) *failed = database;
    return std::nullopt;
  };
  if (!databases.index) {  // quiet updates wrote mail before any menu job made the index
    std::optional<HitPage> page = SearchHitPage(api, databases.recent, query, order, skip, pageSize);
    if (!page) return fail(HitDatabase::kRecent);
    // ReadHit does not set database, so each hit is marked kRecent here.
    for (RankedHit& ranked : page->hits) ranked.hit.database = HitDatabase::kRecent;
    return page;
  }
  std::optional<DatabaseResult> recent;
  std::unordered_set<int> held;
  if (databases.recent) {
    recent = SearchDatabase(api, databases.recent, query, order, 0);
    if (!recent) return fail(HitDatabase::kRecent);
    held = IndexIdsHeldByRecent(api, databases);
  }
  // With no recent hits and no held index URIs, merging would list the index alone, so the cheaper
  // library-skipped search is used.
  if (!recent || (recent->ids.empty() && held.empty())) {
    std::optional<HitPage> page = SearchHitPage(api, databases.index, query, order, skip, pageSize, databases.recent);
    if (!page) return fail(HitDatabase::kIndex);
    return page;
  }
  std::optional<DatabaseResult> index = SearchDatabase(api, databases.index, query, order, 0);
  if (!index) return fail(HitDatabase::kIndex);
  if (skip < 0) skip = 0;
  HitPage page;
  page.total = ListedIndexHits(*index, held) + static_cast<int>(recent->ids.size());
  CHitMerge merge(api, databases, std::move(*index), std::move(*recent), MergeOrderOf(order, !query.phrase.empty()));
  for (int passed = 0; passed < skip; ++passed) {
    // Running out while skipping leaves a page with its total and no hits.
    if (!merge.Skip()) return page;
  }
  while (static_cast<int>(page.hits.size()) < pageSize) {
    std::optional<MergedHit> next = merge.Next();
    if (!next) break;
    // Rank counts listed hits: after skip 20 the first merged hit is rank 21.
    page.hits.push_back(RankedHit{skip + static_cast<int>(page.hits.size()) + 1, next->score, std::move(next->hit)});
  }
  return page;
}

}  // namespace corvidex_search
