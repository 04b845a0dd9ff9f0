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
  int total = 0;                // hits of the whole search, as the library counted them (see below for two databases)
};

// The hits of query in the given order (see MakeCondition) from place skip + 1 on, at most pageSize of them
// (query.maxHits is not used). The library skips the first `skip` ids itself (est_cond_set_skip) and hands over the
// ids of the rest without a max, so that the same search also gives the count of the whole result; only the page's
// own hits are read. Ids whose "@uri" reads null (removed or replaced since the last optimisation) are passed over,
// and the page takes the next live ones instead; so are the ids whose URI recent (the recent database, if given)
// holds. Nothing on the library's error. Every condition and result is released.
std::optional<HitPage> SearchHitPage(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize, ESTDB* recent = nullptr);

// The same over the index and the recent database (either may be null), merged as hit_merge.h says. Without a
// recent database, or when it has no hit, the search above on the index (still passing over its hits whose URI the
// recent database holds: that database's current document of the URI no longer matches). Otherwise neither library
// skips: the merge walks both results from their start as far as the page's end, reading attributes of no hit
// beyond it, and skip counts listed hits. The count is close enough rather than exact: the two counts less the
// recent hits whose URI is that of one of the index's hits (HitsInBoth). Like the library's own count it still
// counts removed ids, and index hits whose URI the recent database holds under a document that does not match, so
// it may run a little over what can be listed, never under. On the library's error nothing, and failed (when given)
// tells which database gave it.
std::optional<HitPage> SearchHitPage(const CEstraierApi& api, const DatabasePair& databases, const SearchQuery& query,
                                     const std::string& order, int skip, int pageSize, HitDatabase* failed = nullptr);

}  // namespace corvidex_search
