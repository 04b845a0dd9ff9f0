// The index and the recent-mail database of the quiet updates beside it (RecentIndexPath), opened together for one
// search: both as readers that never wait for a lock (CIndexReader), for the length of the search only.
#pragma once

#include <optional>
#include <string>

#include "index/conversation_link_table.h"
#include "index/estraier_api.h"
#include "index/index_reader.h"
#include "search_hit.h"

namespace corvidex_search {

// The open databases of a search; either may be null (not there), never both once opened.
struct DatabasePair {
  ESTDB* index = nullptr;
  ESTDB* recent = nullptr;
  // The index's link table, where it keeps one (index/link_table_of_index.h); else conversations are found through
  // the library's attribute searches.
  const CLinkTableReader* indexLinks = nullptr;

  ESTDB* Of(HitDatabase database) const { return database == HitDatabase::kRecent ? recent : index; }
};

// Why the pair did not open: the database that failed, the library's error of its open and its folder (system code
// page). An index that is not there while no recent database is there either reads as the index's failure.
struct PairOpenFailure {
  HitDatabase database = HitDatabase::kIndex;
  int errorCode = 0;
  std::string path;

  // What the failure stands for; a folder without a database in it is no damage (kOther, see NoDatabaseThere).
  IndexOpenFailure Kind() const;
};

// True for an open error of the folder path that means no database there: the library's I/O error, which it gives
// for a folder that does not exist, or its database error for a folder that holds nothing (made, and no database
// written into it yet; the real library gives error 4 for any folder without a database).
bool NoDatabaseThere(int errorCode, const std::string& path);

class CDatabasePairReader {
 public:
  // How long a search tries again to open a database that a writer holds before it says the index is busy: the
  // quiet updates of Corvidex hold either only for short bursts.
  static constexpr int kBusyRetryMilliseconds = 1000;

  // Opens the index at indexPath (system code page) and, when its folder exists, the recent database. A recent
  // database that is not there is normal (only the index is searched); an index that is not there beside a recent
  // database is too (only the recent one is searched: quiet updates ran before any menu job). A busy, damaged or
  // otherwise unreadable one of the two fails the whole, and both are closed at once; a busy one is tried again
  // every little while for busyRetryMilliseconds first (0: not at all).
  CDatabasePairReader(const CEstraierApi& api, const std::string& indexPath, int busyRetryMilliseconds = 0);
  CDatabasePairReader(const CDatabasePairReader&) = delete;
  CDatabasePairReader& operator=(const CDatabasePairReader&) = delete;

  bool Ok() const { return !m_failure; }
  DatabasePair Get() const;
  // Set when !Ok().
  const std::optional<PairOpenFailure>& Failure() const { return m_failure; }
  // The folder of a database of the pair.
  const std::string& PathOf(HitDatabase database) const;

 private:
  void Open(const CEstraierApi& api);

  std::string m_indexPath, m_recentPath;
  std::optional<CIndexReader> m_index, m_recent;  // engaged while open
  std::optional<CLinkTableReader> m_indexLinks;
  std::optional<PairOpenFailure> m_failure;
};

}  // namespace corvidex_search
