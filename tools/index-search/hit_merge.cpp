/*
 * Searches the index and the recent database each on its own and merges the two ordered id lists
 * into one stream of hits. SearchDatabase gives each side's ids and scores, and
 * IndexIdsHeldByRecent with ListedIndexHits counts the index hits the merge will hide. CHitMerge
 * keeps a head position and a ready flag per Lane: Prepare reads the head's key lazily, Front
 * compares the two heads, and Next or Skip consume the chosen one.
 */
#include "hit_merge.h"

#include <climits>

#include "date_instant.h"
#include "index/estraier_objects.h"
#include "index/message_document.h"
#include "library_memory.h"

namespace corvidex_search {

MergeOrder MergeOrderOf(const std::string& order, bool hasPhrase) {
  // An empty order is score order only when there is a phrase to score: MergeOrderOf("", true) is
  // kScore, MergeOrderOf("", false) is kIndexFirst.
  if (order == "[SCD]" || (order.empty() && hasPhrase)) return MergeOrder::kScore;
  if (order == "@cdate NUMD") return MergeOrder::kNewest;
  if (order == "@cdate NUMA") return MergeOrder::kOldest;
  return MergeOrder::kIndexFirst;
}

std::optional<DatabaseResult> SearchDatabase(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                             const std::string& order, int skip) {
  CEstCondition condition(api, MakeCondition(api, QueryForDatabase(api, db, query), order));
  if (!condition.Get()) return std::nullopt;
  api.est_cond_set_skip(condition.Get(), skip);
  int count = 0;
  int* ids = api.est_db_search(db, condition.Get(), &count, nullptr);
  // The owner is made before the null check, so the id array is released on every return below.
  CLibraryMemory owner(api, ids);
  if (!ids) return std::nullopt;
  DatabaseResult result;
  // A negative count is clamped to zero so assign never gets a reversed range; the score loop then
  // does not run either.
  result.ids.assign(ids, ids + (count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) result.scores.push_back(api.est_cond_score(condition.Get(), i));
  return result;
}

std::unordered_set<int> IndexIdsHeldByRecent(const CEstraierApi& api, const DatabasePair& databases) {
  std::unordered_set<int> held;
  if (!databases.index || !databases.recent || !api.est_db_iter_init(databases.recent, nullptr)) return held;
  for (int id; (id = api.est_db_iter_next(databases.recent)) > 0;) {
    // A URI stuck without a document (a write cut short by a full disk) holds nothing.
    const std::optional<std::string> uri = ReadAttribute(api, databases.recent, id, "@uri");
    if (!uri) continue;
    // An index id of zero or below means the index has no document of that URI, so nothing is
    // hidden for it.
    const int indexId = api.est_db_uri_to_id(databases.index, uri->c_str());
    if (indexId > 0) held.insert(indexId);
  }
  return held;
}

int ListedIndexHits(const DatabaseResult& index, const std::unordered_set<int>& held) {
  int listed = 0;
  // Ids in held are left out: ids {4, 7, 9} with held {7} gives 2.
  for (const int id : index.ids) listed += held.count(id) ? 0 : 1;
  return listed;
}

CHitMerge::CHitMerge(const CEstraierApi& api, const DatabasePair& databases, DatabaseResult index,
                     DatabaseResult recent, MergeOrder order)
    : m_api(api),
      m_recentDb(databases.recent),
      m_order(order),
      m_index{HitDatabase::kIndex, databases.index, std::move(index)},
      m_recent{HitDatabase::kRecent, databases.recent, std::move(recent)} {}

bool CHitMerge::Prepare(Lane& lane) {
  // Dead heads are passed over in the loop; a head already ready is kept, so repeated Front calls
  // read nothing twice.
  while (!lane.ready && lane.next < lane.result.ids.size()) {
    const int id = lane.result.ids[lane.next];
    std::optional<std::string> uri = ReadAttribute(m_api, lane.db, id, "@uri");
    // Only the index lane is filtered by HeldByRecent: the recent database's own document of a URI
    // is the one listed.
    if (!uri || (lane.database == HitDatabase::kIndex && m_recentDb && HeldByRecent(m_api, m_recentDb, *uri))) {
      ++lane.next;
      continue;
    }
    lane.uri = std::move(*uri);
    if (m_order == MergeOrder::kNewest || m_order == MergeOrder::kOldest) {
      lane.date = ReadAttribute(m_api, lane.db, id, "@cdate").value_or("");
      // A missing or unreadable date becomes LLONG_MIN, so it sorts as the oldest in both date
      // orders.
      lane.instant = DateInstant(lane.date).value_or(LLONG_MIN);
    }
    lane.ready = true;
  }
  return lane.ready;
}

bool CHitMerge::IndexGoesFirst(const Lane& index, const Lane& recent) const {
  switch (m_order) {
    case MergeOrder::kScore:
      // Ties go to the index through >=: scores 12 and 12 list the index hit first.
      return index.result.scores[index.next] >= recent.result.scores[recent.next];
    case MergeOrder::kNewest:
      return index.instant >= recent.instant;
    case MergeOrder::kOldest:
      return index.instant <= recent.instant;
    case MergeOrder::kIndexFirst:
      break;
  }
  return true;
}

CHitMerge::Lane* CHitMerge::Front() {
  // The recent database's head is not read while the index's hits come first whatever it holds.
  if (!Prepare(m_index)) return Prepare(m_recent) ? &m_recent : nullptr;
  if (m_order == MergeOrder::kIndexFirst || !Prepare(m_recent)) return &m_index;
  return IndexGoesFirst(m_index, m_recent) ? &m_index : &m_recent;
}

std::optional<MergedHit> CHitMerge::Next() {
  Lane* lane = Front();
  if (!lane) return std::nullopt;
  MergedHit merged;
  const int id = lane->result.ids[lane->next];
  merged.score = lane->result.scores[lane->next];
  merged.hit.id = id;
  merged.hit.database = lane->database;
  merged.hit.uri = std::move(lane->uri);
  const bool dateRead = m_order == MergeOrder::kNewest || m_order == MergeOrder::kOldest;
  // In the date orders Prepare already read "@cdate" into lane->date, so it is moved instead of
  // read again.
  merged.hit.date = dateRead ? std::move(lane->date) : ReadAttribute(m_api, lane->db, id, "@cdate").value_or("");
  merged.hit.from = ReadAttribute(m_api, lane->db, id, "@author").value_or("");
  merged.hit.subject = ReadAttribute(m_api, lane->db, id, "@title").value_or("");
  merged.hit.attachments = ReadAttribute(m_api, lane->db, id, kAttachmentsAttribute).value_or("");
  // Clearing ready makes the next Front call Prepare the following id.
  lane->ready = false;
  ++lane->next;
  return merged;
}

bool CHitMerge::Skip() {
  Lane* lane = Front();
  if (!lane) return false;
  lane->ready = false;
  ++lane->next;
  return true;
}

}  // namespace corvidex_search
