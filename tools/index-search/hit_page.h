// One page of the hits of a search, for a window that pages through a long result instead of reading all of it.
#pragma once

#include <optional>
#include <vector>

#include "index/estraier_api.h"
#include "index_search.h"
#include "search_hit.h"

namespace corvidex_search {

struct RankedHit {
  int rank = 0;    // place in the whole result, from 1
  int score = -1;  // the library's score of the hit; -1 when it gives none
  SearchHit hit;
};

struct HitPage {
  std::vector<RankedHit> hits;  // at most the page size
  int total = 0;                // the hits of the whole search that can be listed (see below)
};

// The hits of query in the given order (see MakeCondition) from place skip + 1 on, at most pageSize of them
// (query.maxHits is not used). The library skips the first `skip` ids itself (est_cond_set_skip) and hands over the
// ids of the rest without a max, so that the same search also gives the count of the whole result; only the page's
// own hits are read. The condition asks for an attribute (kEveryStoredDocument), so the library's count leaves out
// documents removed without cleaning their words, and the count is that of the hits listed. An id whose "@uri"
// reads null all the same (removed between the search and the read) is passed over, and the page takes the next
// live one instead; so are the ids whose URI recent (the recent database, if given) holds, which only a caller that
// knows recent holds none of the index's URIs passes. Nothing on the library's error. Every condition and result is
// released.
std::optional<HitPage> SearchHitPage(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize, ESTDB* recent = nullptr);

// The same over the index and the recent database (either may be null), merged as hit_merge.h says. Without a
// recent database, or when it has no hit and holds none of the index's URIs, the search above on the index.
// Otherwise neither library skips: the merge walks both results from their start as far as the page's end, reading
// attributes of no hit beyond it, and skip counts listed hits. The count is exact: the recent database's hits and
// the index's hits less those whose URI the recent database holds (IndexIdsHeldByRecent, one walk over the small
// recent database), which the merge never lists. On the library's error nothing, and failed (when given) tells
// which database gave it.
std::optional<HitPage> SearchHitPage(const CEstraierApi& api, const DatabasePair& databases, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize, HitDatabase* failed = nullptr);

}  // namespace corvidex_search
