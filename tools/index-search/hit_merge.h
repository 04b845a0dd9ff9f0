// One list of hits from the index and the recent-mail database beside it. Each database is searched on its own
// with one plain est_db_search, and the two ordered results are merged here. The library's own search across
// databases (est_db_search_meta) is not used: how it orders and pages hits of several databases is not recorded
// for the real library, and it cannot let the recent database's document of a URI hide the index's stale one.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "database_pair.h"
#include "index/estraier_api.h"
#include "index_search.h"
#include "search_hit.h"

namespace corvidex_search {

enum class MergeOrder {
  kIndexFirst,  // the index's hits in its order, then the recent database's in theirs
  kScore,       // by the library's score, best first
  kNewest,      // by the instant of "@cdate", newest first; a date that cannot be read counts as the oldest
  kOldest,      // the same, oldest first
};

// The merge order of a library order expression: "[SCD]" by score; "@cdate NUMD" and "@cdate NUMA" by date. Empty
// is the library's own order, by score when the query has a phrase; without one it has none to speak of (the real
// library's follows its table of URIs natively, the stand-in's the ids), so the index's hits come first (as with
// any other expression).
MergeOrder MergeOrderOf(const std::string& order, bool hasPhrase);

// One database's result in the library's order, with the score of each id (-1 where the library gives none).
struct DatabaseResult {
  std::vector<int> ids;
  std::vector<int> scores;
};

// One plain est_db_search of query in order, the library skipping the first `skip` ids itself, without a max (so
// that the result also counts the whole). Nothing on the library's error. Condition and result are released.
std::optional<DatabaseResult> SearchDatabase(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                             const std::string& order, int skip);

// The index's ids of the URIs that the recent database holds a current document of (HeldByRecent): that document
// stands for them, so they are never listed, whether it matches a search or not. One walk over the recent database,
// which is small (the mail since the last merge). Empty without a recent database.
std::unordered_set<int> IndexIdsHeldByRecent(const CEstraierApi& api, const DatabasePair& databases);

// How many of the index's hits a merge lists: those that the recent database does not hold.
int ListedIndexHits(const DatabaseResult& index, const std::unordered_set<int>& held);

struct MergedHit {
  int score = -1;
  SearchHit hit;
};

// Walks the two results in merge order as far as it is asked, reading the attributes of no id before it is reached.
// Ids whose "@uri" reads null (a document removed since the search) are passed over, and so are the index's ids
// whose URI the recent database holds: its document of that URI is the current one. On equal keys the index's hit
// comes first.
class CHitMerge {
 public:
  CHitMerge(const CEstraierApi& api, const DatabasePair& databases, DatabaseResult index, DatabaseResult recent,
            MergeOrder order);

  // The next hit, read whole; nothing at the end.
  std::optional<MergedHit> Next();
  // Passes over the next hit, reading no more of it than its place needs; false at the end.
  bool Skip();

 private:
  struct Lane {
    HitDatabase database;
    ESTDB* db;
    DatabaseResult result;
    std::size_t next = 0;  // place of the head in result.ids
    bool ready = false;    // the head is live and its key is read
    std::string uri{};
    std::string date{};
    long long instant = 0;
  };

  // Makes the lane's head a live (and, for the index, current) id with its key read; false when none is left.
  bool Prepare(Lane& lane);
  // The lane whose head comes next; null at the end.
  Lane* Front();
  bool IndexGoesFirst(const Lane& index, const Lane& recent) const;

  const CEstraierApi& m_api;
  ESTDB* m_recentDb;
  MergeOrder m_order;
  Lane m_index, m_recent;
};

}  // namespace corvidex_search
