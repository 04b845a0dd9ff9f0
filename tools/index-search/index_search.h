// Running a search on an open index and reading what corvidex-search shows of each hit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database_pair.h"
#include "index/estraier_api.h"
#include "search_hit.h"

namespace corvidex_search {

// An attribute expression that takes the place of attributeExpressions[index] in a database whose documents name
// their attached files (Corvidex.conf's attachments=text): has:attachment looks at the Content-Type where the
// documents were made without the names, and at the names where they were made with them.
struct FilesNamedExpression {
  std::size_t index = 0;
  std::string expression;
};

struct SearchQuery {
  std::string phrase;                             // UTF-8; empty: no phrase condition
  std::vector<std::string> attributeExpressions;  // UTF-8, each "name OPERATOR value"
  int maxHits = 1;                                // at least 1
  std::vector<FilesNamedExpression> whereFilesNamed{};
};

// An attribute expression that every stored document satisfies (the name alone: the attribute is there). Words of
// documents removed without cleaning them (est_db_out_doc without ESTODCLEAN, which the quiet updates use, and
// est_db_merge's replacements) stay in the library's index until it is optimised, so a phrase alone finds them
// and counts them among its hits; with any attribute expression the library reads each hit's attributes and leaves
// them out. So the count of a search is that of the documents it can list.
inline constexpr const char* kEveryStoredDocument = "@uri";

// A new condition of the query's phrase and attribute expressions (a phrase without any gets kEveryStoredDocument),
// and of order (the library's order expression; empty: its own order), to be deleted with est_cond_delete; null
// when the library gives none. Max and skip are the caller's.
ESTCOND* MakeCondition(const CEstraierApi& api, const SearchQuery& query, const std::string& order = {});

// query as it is searched in db: with the expressions of query.whereFilesNamed in their places when db holds a
// document that names its attached files (one search for at most one such document; none when there is nothing to
// replace).
SearchQuery QueryForDatabase(const CEstraierApi& api, ESTDB* db, const SearchQuery& query);

// Whether the recent database holds a current document of uri, which then stands for the index's document of it.
bool HeldByRecent(const CEstraierApi& api, ESTDB* recent, const std::string& uri);

// The hit of document id: its URI, date, sender, subject and the names of its attached files. Nothing when its "@uri"
// reads null (a document that is gone), nor when recent (if given) holds its URI (HeldByRecent).
std::optional<SearchHit> ReadHit(const CEstraierApi& api, ESTDB* db, int id, ESTDB* recent = nullptr);

// The value of attribute name of document id; nothing when the library gives none.
std::optional<std::string> ReadAttribute(const CEstraierApi& api, ESTDB* db, int id, const char* name);

// The hits of query in the given order (see MakeCondition; empty: the library's own), at most query.maxHits of
// them. Ids whose "@uri" reads null (a document removed between the search and the read), and ids whose URI recent
// (the recent database, if given) holds, are skipped and do not count: when they took places in a full result, the
// search is run again with room for as many more. Nothing when the library gives no result array
// (its error). Every condition is deleted and every result released with the table's free.
std::optional<std::vector<SearchHit>> SearchIndex(const CEstraierApi& api, ESTDB* db, const SearchQuery& query,
                                                  const std::string& order = {}, ESTDB* recent = nullptr);

// The same over the index and the recent database (either may be null): one list in the order's merge (hit_merge.h)
// in which the recent database's document of a URI stands for the index's. Without a recent database, or when it
// has no hit, the index is searched as above (with recent given). On the library's error nothing, and failed (when
// given) tells which database gave it.
std::optional<std::vector<SearchHit>> SearchIndex(const CEstraierApi& api, const DatabasePair& databases,
                                                  const SearchQuery& query, const std::string& order,
                                                  HitDatabase* failed = nullptr);

}  // namespace corvidex_search
