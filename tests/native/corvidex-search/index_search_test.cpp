// Collecting hits through the library table, against a fake library put into the table's entry points: the
// condition that reaches the library, the skipping of ids whose documents are gone, the second search that fills
// the places they took, and the release of every condition and result.
#include "index_search.h"

#include "hit_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using corvidex_search::SearchHit;
using corvidex_search::SearchIndex;
using corvidex_search::SearchQuery;

// What the fake library holds and saw. Reset by every test.
struct FakeLibrary {
  // The full answer in the library's order; FakeSearch cuts it by fakeSkip, then by fakeMax.
  std::vector<int> resultIds;                                   // the search's answer, before max
  // FakeGetDocAttr finds attributes only here, so an id missing from this map reads as a removed
  // document.
  std::map<int, std::map<std::string, std::string>> documents;  // live documents; other ids read as gone
  // Makes FakeSearch return nullptr, the library's way of failing.
  bool searchFails = false;
  // Condition setters and searches of the recent database, logged in call order; tests compare the
  // whole log.
  std::vector<std::string> calls;
  // Both counters go up on creation and down on release; TearDown requires both to be back at
  // zero.
  int conditionsAlive = 0;
  int allocationsAlive = 0;
};
FakeLibrary fake;
// Only its address is used, as a handle that is never dereferenced; every new condition gets the
// same pointer, so conditionsAlive, not the pointer, tracks how many are open.
char conditionObject;
char databaseObject;
// Distinct objects give distinct addresses, which lets FakeSearch tell the index from the recent
// database.
ESTDB* const kDatabase = reinterpret_cast<ESTDB*>(&databaseObject);
char recentObject;  // a recent-mail database in which nothing is found
ESTDB* const kEmptyRecent = reinterpret_cast<ESTDB*>(&recentObject);

// Every block handed to the code under test comes from here and must go back through api.free.
void* Allocate(std::size_t size) {
  ++fake.allocationsAlive;
  return std::malloc(size);
}
void FakeFree(void* memory) {
  // Freeing null changes no count, as std::free(nullptr) does nothing.
  if (!memory) return;
  --fake.allocationsAlive;
  std::free(memory);
}
ESTCOND* FakeCondNew() {
  ++fake.conditionsAlive;
  return reinterpret_cast<ESTCOND*>(&conditionObject);
}
void FakeCondDelete(ESTCOND*) { --fake.conditionsAlive; }
void FakeSetPhrase(ESTCOND*, const char* phrase) { fake.calls.push_back(std::string("phrase ") + phrase); }
void FakeAddAttr(ESTCOND*, const char* expression) { fake.calls.push_back(std::string("attr ") + expression); }
// -1 means no max was set, and FakeSearch then returns everything after the skip; the value stays
// between searches, so tests can read the last max asked for.
int fakeMax = -1;
void FakeSetMax(ESTCOND*, int max) {
  fakeMax = max;
  fake.calls.push_back("max " + std::to_string(max));
}
int fakeSkip = 0;
void FakeSetSkip(ESTCOND*, int skip) {
  fakeSkip = skip;
  fake.calls.push_back("skip " + std::to_string(skip));
}
void FakeSetOrder(ESTCOND*, const char* order) { fake.calls.push_back(std::string("order ") + order); }
// The score of the i-th id of the last result: its id times ten.
std::vector<int> lastResult;
// Example: id 3 in the last result scores 30; at() throws on a position past that result.
int FakeCondScore(ESTCOND*, int index) { return lastResult.at(static_cast<std::size_t>(index)) * 10; }
int* FakeSearch(ESTDB* db, ESTCOND*, int* count, CBMAP*) {
  *count = 0;
  if (fake.searchFails) return nullptr;
  if (db == kEmptyRecent) {
    fake.calls.push_back("search recent");
    // A non-null block with a count of zero: a search that succeeds and finds nothing, and must
    // still be freed.
    return static_cast<int*>(Allocate(sizeof(int)));
  }
  EXPECT_EQ(db, kDatabase);
  // The skip is clamped to the size, so a skip past the end gives an empty answer rather than a
  // bad range: 2 ids with skip 100 give first 2 and n 0.
  const std::size_t first = std::min(fake.resultIds.size(), static_cast<std::size_t>(fakeSkip));
  std::size_t n = fake.resultIds.size() - first;
  if (fakeMax >= 0 && static_cast<std::size_t>(fakeMax) < n) n = static_cast<std::size_t>(fakeMax);
  // At least one int is allocated, so an empty answer is still a non-null block, distinct from the
  // nullptr that signals failure above.
  auto* ids = static_cast<int*>(Allocate(sizeof(int) * (n ? n : 1)));
  // Kept so that FakeCondScore scores by position in this latest answer.
  lastResult.assign(fake.resultIds.begin() + static_cast<std::ptrdiff_t>(first),
                    fake.resultIds.begin() + static_cast<std::ptrdiff_t>(first + n));
  for (std::size_t i = 0; i < n; ++i) ids[i] = lastResult[i];
  *count = static_cast<int>(n);
  return ids;
}
int FakeUriToId(ESTDB* db, const char*) {
  EXPECT_EQ(db, kEmptyRecent);
  // Only the recent database may be asked.
  return -1;  // the recent database holds none of the index's URIs
}
// The recent database is empty: its walk gives no id.
int FakeIterInit(ESTDB* db, const char*) {
  EXPECT_EQ(db, kEmptyRecent);
  // A walk opens successfully, and FakeIterNext gives 0 straight away, so it finds no document.
  return 1;
}
int FakeIterNext(ESTDB*) { return 0; }
char* FakeGetDocAttr(ESTDB*, int id, const char* name) {
  const auto document = fake.documents.find(id);
  if (document == fake.documents.end()) return nullptr;
  const auto value = document->second.find(name);
  if (value == document->second.end()) return nullptr;
  // A fresh copy from Allocate, so each attribute read has to be freed; a missing document or
  // attribute gives nullptr instead.
  char* copy = static_cast<char*>(Allocate(value->second.size() + 1));
  std::memcpy(copy, value->second.c_str(), value->second.size() + 1);
  return copy;
}

class IndexSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fakes are globals that outlive a test, so each one is reset before the table is pointed
    // at them.
    fake = FakeLibrary{};
    fakeMax = -1;
    fakeSkip = 0;
    api.est_cond_new = FakeCondNew;
    api.est_cond_delete = FakeCondDelete;
    api.est_cond_set_phrase = FakeSetPhrase;
    api.est_cond_add_attr = FakeAddAttr;
    api.est_cond_set_max = FakeSetMax;
    api.est_cond_set_skip = FakeSetSkip;
    api.est_cond_set_order = FakeSetOrder;
    api.est_cond_score = FakeCondScore;
    api.est_db_search = FakeSearch;
    api.est_db_get_doc_attr = FakeGetDocAttr;
    api.est_db_uri_to_id = FakeUriToId;
    api.est_db_iter_init = FakeIterInit;
    api.est_db_iter_next = FakeIterNext;
    api.free = FakeFree;
  }
  void TearDown() override {
    EXPECT_EQ(fake.conditionsAlive, 0) << "a condition was not deleted";
    EXPECT_EQ(fake.allocationsAlive, 0) << "library memory was not released with its free";
  }
  static void AddDocument(int id, const std::string& uri) {
    // The date "d<id>" shows which document each attribute came from.
    fake.documents[id] = {{"@uri", uri}, {"@cdate", "d" + std::to_string(id)}, {"@author", "a"}, {"@title", "t"}};
  }
  static std::vector<int> Ids(const std::vector<SearchHit>& hits) {
    std::vector<int> ids;
    for (const SearchHit& hit : hits) ids.push_back(hit.id);
    return ids;
  }

  CEstraierApi api;
};

TEST_F(IndexSearch, HandsTheConditionOverAndReadsTheHitsInTheLibrarysOrder) {
  fake.resultIds = {5, 2};
  AddDocument(5, "cvdx:five");
  fake.documents[2] = {{"@uri", "cvdx:two"}};  // no date, sender or subject
  // Expected: the phrase, each attribute expression in order, then the wanted count as max, with
  // no skip or order; id 2 lacks most attributes, and these read as empty strings.
  const auto hits = SearchIndex(api, kDatabase, SearchQuery{"見積 会議", {"@author ISTRINC a", "@title STRINC t"}, 10});
  ASSERT_TRUE(hits);
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"phrase 見積 会議", "attr @author ISTRINC a", "attr @title STRINC t", "max 10"}));
  ASSERT_EQ(hits->size(), 2u);
  EXPECT_EQ((*hits)[0].id, 5);
  EXPECT_EQ((*hits)[0].uri, "cvdx:five");
  EXPECT_EQ((*hits)[0].date, "d5");
  EXPECT_EQ((*hits)[0].from, "a");
  EXPECT_EQ((*hits)[0].subject, "t");
  EXPECT_EQ((*hits)[1].uri, "cvdx:two");
  EXPECT_EQ((*hits)[1].date, "");
  EXPECT_EQ((*hits)[1].subject, "");
}

TEST_F(IndexSearch, WithoutWordsSetsNoPhrase) {
  fake.resultIds = {1};
  AddDocument(1, "cvdx:one");
  ASSERT_TRUE(SearchIndex(api, kDatabase, SearchQuery{"", {"@uri ISTRBW cvdx:"}, 3}));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"attr @uri ISTRBW cvdx:", "max 3"}));
}

TEST_F(IndexSearch, SkipsGoneDocumentsAndSearchesAgainForThePlacesTheyTook) {
  // The three live among ids 1 to 5 are 2, 4 and 5, so the wanted count is reached.
  fake.resultIds = {1, 2, 3, 4, 5, 6};  // 1 and 3 are gone
  for (int id : {2, 4, 5, 6}) AddDocument(id, "cvdx:" + std::to_string(id));
  const auto hits = SearchIndex(api, kDatabase, SearchQuery{"w", {}, 3});
  ASSERT_TRUE(hits);
  EXPECT_EQ(Ids(*hits), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(fakeMax, 5);  // room for the three wanted and the two gone
}

TEST_F(IndexSearch, StopsWhenTheLibraryHasNoMore) {
  // A search with max 5 that returns only three ids leaves the last max at 5, meaning no further
  // search followed.
  fake.resultIds = {1, 2, 3};  // only 2 is live
  AddDocument(2, "cvdx:2");
  const auto hits = SearchIndex(api, kDatabase, SearchQuery{"w", {}, 3});
  ASSERT_TRUE(hits);
  EXPECT_EQ(Ids(*hits), std::vector<int>{2});
  EXPECT_EQ(fakeMax, 5);  // one more search, with room for the two missing, found fewer: done
}

TEST_F(IndexSearch, AllGoneGivesNoHits) {
  fake.resultIds = {7, 8};
  // Every id is gone: the result is an empty list, not the failure of the next test.
  const auto hits = SearchIndex(api, kDatabase, SearchQuery{"w", {}, 5});
  ASSERT_TRUE(hits);
  EXPECT_TRUE(hits->empty());
}

TEST_F(IndexSearch, LibraryErrorGivesNothing) {
  fake.searchFails = true;
  EXPECT_FALSE(SearchIndex(api, kDatabase, SearchQuery{"w", {}, 5}));
}

TEST_F(IndexSearch, APageSkipsInTheLibraryCountsTheRestAndPassesOverGoneIds) {
  fake.resultIds = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 is gone
  for (int id : {1, 2, 3, 5, 6, 7, 8}) AddDocument(id, "cvdx:" + std::to_string(id));
  const auto page =
      corvidex_search::SearchHitPage(api, kDatabase, SearchQuery{"w", {"@title STRINC t"}, 1}, "@cdate NUMD", 2, 3);
  ASSERT_TRUE(page);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"phrase w", "attr @title STRINC t", "order @cdate NUMD", "skip 2"}));
  // Total 8 = skip 2 plus the six ids returned, including gone id 4.
  EXPECT_EQ(page->total, 8);
  std::vector<std::vector<int>> seen;  // rank, id, score
  for (const auto& ranked : page->hits) seen.push_back({ranked.rank, ranked.hit.id, ranked.score});
  // Rank is the position in the full answer, so gone id 4 leaves a gap between ranks 3 and 5.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{3, 3, 30}, {5, 5, 50}, {6, 6, 60}}));
}

TEST_F(IndexSearch, ARecentDatabaseWithoutHitsLeavesTheIndexToTheLibrarysSkipAndCount) {
  fake.resultIds = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 is gone
  for (int id : {1, 2, 3, 5, 6, 7, 8}) AddDocument(id, "cvdx:" + std::to_string(id));
  const auto page = corvidex_search::SearchHitPage(api, corvidex_search::DatabasePair{kDatabase, kEmptyRecent},
                                                   SearchQuery{"w", {}, 1}, "@cdate NUMD", 2, 3);
  ASSERT_TRUE(page);
  // A phrase alone asks for "@uri" too, so that the library's count leaves out removed documents.
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"phrase w", "attr @uri", "order @cdate NUMD", "skip 0", "search recent",
                                      "phrase w", "attr @uri", "order @cdate NUMD", "skip 2"}));
  EXPECT_EQ(page->total, 8);
  std::vector<std::vector<int>> seen;  // rank, id
  for (const auto& ranked : page->hits) seen.push_back({ranked.rank, ranked.hit.id});
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{3, 3}, {5, 5}, {6, 6}}));
}

TEST_F(IndexSearch, APageBeyondTheEndCountsAgainFromTheStart) {
  fake.resultIds = {1, 2};
  AddDocument(1, "cvdx:1");
  AddDocument(2, "cvdx:2");
  // skip 100 lies past both ids, yet the total stays 2.
  const auto page = corvidex_search::SearchHitPage(api, kDatabase, SearchQuery{"w", {}, 1}, "", 100, 10);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->total, 2);
  EXPECT_TRUE(page->hits.empty());
}

}  // namespace
