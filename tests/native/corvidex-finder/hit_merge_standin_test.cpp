// The index and the recent-mail database beside it searched as one, against the stand-in full-text library: the
// merge in each order, the recent database's documents standing for the index's of the same URI, pages across both,
// and either database missing or busy. The page (the search window) and the list (corvidex-search) must agree.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../library_by_path.h"
#include "database_pair.h"
#include "helper_process.h"
#include "hit_page.h"
#include "index/index_path.h"
#include "index_search.h"

namespace {
namespace fs = std::filesystem;

using corvidex_search::CDatabasePairReader;
using corvidex_search::HitDatabase;
using corvidex_search::SearchQuery;

using library_by_path::kPathLoader;
using library_by_path::libraryPath;

struct Message {
  const char* uri;
  const char* subject;
  const char* date;
  int times;  // how often the word 見積 is in the text: the stand-in's score
};

// "stale" and "edited-stale" are older forms of documents that the recent database holds now; "edited" no longer
// holds the word. "r-new" is newer than "i3" although its local time reads earlier (another time zone).
constexpr Message kIndexMessages[] = {
    {"cvdx:i1", "i1", "Mon, 1 Jan 2024 09:00:00 +0900", 1},
    {"cvdx:both", "stale", "Tue, 2 Jan 2024 09:00:00 +0900", 6},
    {"cvdx:i3", "i3", "Fri, 5 Jan 2024 09:00:00 +0900", 3},
    {"cvdx:edited", "edited-stale", "Tue, 2 Jan 2024 12:00:00 +0900", 7},
    {"cvdx:i5", "i5", "some day", 4},
};
constexpr Message kRecentMessages[] = {
    {"cvdx:r-new", "r-new", "2024-01-04T23:00:00-05:00", 5},
    {"cvdx:both", "current", "2024-01-03T09:00:00+09:00", 2},
    {"cvdx:edited", "edited", "2024-01-03T10:00:00+09:00", 0},
};

enum class Layout { kBoth, kIndexOnly, kRecentOnly };

struct QueryParts {
  const char* phrase;
  const char* attribute;  // empty: none
};
constexpr QueryParts kWord{"見積", ""};
constexpr QueryParts kEverything{"", "@uri ISTRBW cvdx:"};

struct MergeCase {
  const char* name;
  Layout layout;
  QueryParts query;
  const char* order;
  int skip;
  int pageSize;
  std::vector<std::string> subjects;
  int total;
};

// Scores (the stand-in's): r-new 5, i5 4, i3 3, current 2, i1 1; the stale index documents 6 and 7. The count is
// that of the hits listed.
// clang-format off
const MergeCase kCases[] = {
    {"relevance", Layout::kBoth, kWord, "[SCD]", 0, 10, {"r-new", "i5", "i3", "current", "i1"}, 5},
    {"own order with words", Layout::kBoth, kWord, "", 0, 10, {"r-new", "i5", "i3", "current", "i1"}, 5},
    {"newest by instant", Layout::kBoth, kWord, "@cdate NUMD", 0, 10, {"r-new", "i3", "current", "i1", "i5"}, 5},
    {"oldest, no date first", Layout::kBoth, kWord, "@cdate NUMA", 0, 10, {"i5", "i1", "current", "i3", "r-new"}, 5},
    {"no order", Layout::kBoth, kEverything, "", 0, 10, {"i1", "i3", "i5", "r-new", "current", "edited"}, 6},
    {"page across both", Layout::kBoth, kWord, "[SCD]", 2, 2, {"i3", "current"}, 5},
    {"last page", Layout::kBoth, kWord, "@cdate NUMD", 4, 2, {"i5"}, 5},
    {"page beyond the end", Layout::kBoth, kWord, "[SCD]", 8, 2, {}, 5},
    // The recent database finds nothing, and the index's stale document is still not listed (nor counted): the
    // current one of its URI no longer matches.
    {"stale, recent finds none", Layout::kBoth, {"", "@title STREQ edited-stale"}, "", 0, 10, {}, 0},
    {"recent absent", Layout::kIndexOnly, kWord, "[SCD]", 0, 10, {"edited-stale", "stale", "i5", "i3", "i1"}, 5},
    {"index absent", Layout::kRecentOnly, kWord, "@cdate NUMA", 0, 10, {"current", "r-new"}, 2},
};
// clang-format on

class HitMergeStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryPath = std::string(MAILINDEX_BIN_DIR) + "/libestraier.so";
    if (!fs::exists(libraryPath)) GTEST_SKIP() << "stand-in library not built: " << libraryPath;
    char pattern[] = "/tmp/corvidex-merge-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    indexPath = dir + "/index";
    recentPath = RecentIndexPath(indexPath);
    api.LoadLibraries(kPathLoader);
    ASSERT_TRUE(api.Bind());
    Fill(indexPath, kIndexMessages);
    Fill(recentPath, kRecentMessages);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  template <std::size_t N>
  void Fill(const std::string& path, const Message (&messages)[N]) {
    int ec = 0;
    ESTDB* db = api.est_db_open(path.c_str(), ESTDBWRITER | ESTDBCREAT, &ec);
    ASSERT_NE(db, nullptr) << ec;
    for (const Message& message : messages) Put(db, message);
    ASSERT_TRUE(api.est_db_close(db, &ec)) << ec;
  }
  void Put(ESTDB* db, const Message& message) {
    ESTDOC* doc = api.est_doc_new();
    api.est_doc_add_attr(doc, "@uri", message.uri);
    api.est_doc_add_attr(doc, "@title", message.subject);
    api.est_doc_add_attr(doc, "@cdate", message.date);
    std::string text = "請求";
    for (int i = 0; i < message.times; ++i) text += " 見積";
    api.est_doc_add_text(doc, text.c_str());
    EXPECT_TRUE(api.est_db_put_doc(db, doc, ESTPDCLEAN));
    api.est_doc_delete(doc);
  }

  std::string dir, indexPath, recentPath;
  CEstraierApi api;
};

SearchQuery QueryOf(const MergeCase& c, int maxHits) {
  SearchQuery query{c.query.phrase, {}, maxHits};
  if (*c.query.attribute) query.attributeExpressions.push_back(c.query.attribute);
  return query;
}

TEST_F(HitMergeStandin, MergesPagesAndListsAlike) {
  for (const MergeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string aside = dir + "/aside";
    const std::string moved = c.layout == Layout::kIndexOnly ? recentPath : indexPath;
    if (c.layout != Layout::kBoth) fs::rename(moved, aside);
    {
      const CDatabasePairReader databases(api, indexPath);
      ASSERT_TRUE(databases.Ok());
      EXPECT_EQ(databases.Get().index != nullptr, c.layout != Layout::kRecentOnly);
      EXPECT_EQ(databases.Get().recent != nullptr, c.layout != Layout::kIndexOnly);

      const auto page =
          corvidex_search::SearchHitPage(api, databases.Get(), QueryOf(c, 1), c.order, c.skip, c.pageSize);
      ASSERT_TRUE(page);
      std::vector<std::string> subjects;
      for (std::size_t i = 0; i < page->hits.size(); ++i) {
        const auto& ranked = page->hits[i];
        subjects.push_back(ranked.hit.subject);
        EXPECT_EQ(ranked.rank, c.skip + static_cast<int>(i) + 1);
        // Each hit remembers its database, and its id is that database's.
        const bool recent =
            ranked.hit.subject == "r-new" || ranked.hit.subject == "current" || ranked.hit.subject == "edited";
        EXPECT_EQ(ranked.hit.database, recent ? HitDatabase::kRecent : HitDatabase::kIndex) << ranked.hit.subject;
        char* uri = api.est_db_get_doc_attr(databases.Get().Of(ranked.hit.database), ranked.hit.id, "@uri");
        ASSERT_NE(uri, nullptr);
        EXPECT_EQ(std::string(uri), ranked.hit.uri);
        api.free(uri);
      }
      EXPECT_EQ(subjects, c.subjects);
      EXPECT_EQ(page->total, c.total);

      // corvidex-search's list of as many hits holds the same ones from the page's first place on.
      const auto list = corvidex_search::SearchIndex(api, databases.Get(), QueryOf(c, c.skip + c.pageSize), c.order);
      ASSERT_TRUE(list);
      std::vector<std::string> tail;
      for (std::size_t i = static_cast<std::size_t>(c.skip); i < list->size(); ++i) tail.push_back((*list)[i].subject);
      EXPECT_EQ(tail, c.subjects);
    }
    if (c.layout != Layout::kBoth) fs::rename(aside, moved);
  }
}

TEST_F(HitMergeStandin, NeitherDatabaseThereIsTheIndexMissing) {
  fs::remove_all(recentPath);
  fs::remove_all(indexPath);
  const CDatabasePairReader databases(api, indexPath);
  ASSERT_FALSE(databases.Ok());
  EXPECT_EQ(databases.Failure()->database, HitDatabase::kIndex);
  EXPECT_TRUE(corvidex_search::NoDatabaseThere(databases.Failure()->errorCode, databases.Failure()->path));
  EXPECT_EQ(databases.Failure()->path, indexPath);
}

// The library gives a folder that holds no database a database error (4), as it gives a damaged database: an empty
// folder (a writer has just made it, or a user did) is no database there, not damage.
TEST_F(HitMergeStandin, AnEmptyFolderIsNoDatabaseThere) {
  fs::remove_all(recentPath);
  fs::create_directory(recentPath);
  {
    const CDatabasePairReader databases(api, indexPath);
    ASSERT_TRUE(databases.Ok());
    EXPECT_NE(databases.Get().index, nullptr);
    EXPECT_EQ(databases.Get().recent, nullptr);
  }
  fs::remove_all(indexPath);
  fs::create_directory(indexPath);
  fs::remove_all(recentPath);
  const CDatabasePairReader databases(api, indexPath);
  ASSERT_FALSE(databases.Ok());
  EXPECT_EQ(databases.Failure()->errorCode, kEstErrorDatabase);
  EXPECT_TRUE(corvidex_search::NoDatabaseThere(databases.Failure()->errorCode, databases.Failure()->path));
  EXPECT_EQ(databases.Failure()->Kind(), IndexOpenFailure::kOther);
  // A folder with anything in it that the library cannot open stays damaged.
  std::FILE* file = std::fopen((indexPath + "/_meta").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const CDatabasePairReader damaged(api, indexPath);
  ASSERT_FALSE(damaged.Ok());
  EXPECT_EQ(damaged.Failure()->Kind(), IndexOpenFailure::kDamaged);
}

// The writer is another program's (estraier-holder): within one process the library refuses a second open at once.
TEST_F(HitMergeStandin, ARecentDatabaseHeldByAWriterIsBusyAndTheIndexIsClosedAgain) {
  int ec = 0;
  HelperProcess writer;
  const std::string ready = dir + "/holder-ready", release = dir + "/holder-release";
  ASSERT_TRUE(writer.Start({recentPath, "open", std::to_string(ESTDBWRITER), ready, release}));
  ASSERT_TRUE(WaitForFile(ready));
  {
    const CDatabasePairReader databases(api, indexPath);
    ASSERT_FALSE(databases.Ok());
    EXPECT_EQ(databases.Failure()->database, HitDatabase::kRecent);
    EXPECT_EQ(databases.Failure()->Kind(), IndexOpenFailure::kBusy);
    EXPECT_EQ(databases.Failure()->path, recentPath);
    // The index is not left open: a writer gets it at once.
    ESTDB* indexWriter = api.est_db_open(indexPath.c_str(), ESTDBWRITER | ESTDBLCKNB, &ec);
    EXPECT_NE(indexWriter, nullptr) << ec;
    if (indexWriter) api.est_db_close(indexWriter, &ec);
  }
  std::fclose(std::fopen(release.c_str(), "wb"));
  EXPECT_EQ(writer.Wait(), 0);
}

TEST_F(HitMergeStandin, AWriterThatLetsGoWithinTheRetryTimeIsWaitedOutAndOneThatHoldsOnIsBusy) {
  for (const bool letsGo : {true, false}) {
    SCOPED_TRACE(letsGo ? "lets go" : "holds on");
    HelperProcess writer;
    const std::string ready = dir + "/holder-ready", release = dir + "/holder-release";
    fs::remove(ready);
    fs::remove(release);
    ASSERT_TRUE(writer.Start({recentPath, "open", std::to_string(ESTDBWRITER), ready, release}));
    ASSERT_TRUE(WaitForFile(ready));
    // A short burst of the quiet updates' writer, or another program that keeps the database.
    std::thread burst([&] {
      if (!letsGo) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::fclose(std::fopen(release.c_str(), "wb"));
    });
    {
      const CDatabasePairReader databases(api, indexPath, CDatabasePairReader::kBusyRetryMilliseconds);
      EXPECT_EQ(databases.Ok(), letsGo);
      if (!letsGo) {
        EXPECT_EQ(databases.Failure()->Kind(), IndexOpenFailure::kBusy);
      }
    }
    burst.join();
    if (!letsGo) std::fclose(std::fopen(release.c_str(), "wb"));
    EXPECT_EQ(writer.Wait(), 0);
  }
}

// A page near the top of a large index reads the attributes of the hits it needs, not of every hit.
char* (*realGetDocAttr)(ESTDB*, int, const char*);
int attributeReads = 0;
char* CountedGetDocAttr(ESTDB* db, int id, const char* name) {
  ++attributeReads;
  return realGetDocAttr(db, id, name);
}

TEST_F(HitMergeStandin, APageReadsOnlyAsFarAsItReaches) {
  int ec = 0;
  ESTDB* db = api.est_db_open(indexPath.c_str(), ESTDBWRITER, &ec);
  ASSERT_NE(db, nullptr) << ec;
  for (int i = 0; i < 300; ++i) {
    const std::string uri = "cvdx:many" + std::to_string(i);
    Put(db, Message{uri.c_str(), "many", "Mon, 1 Jan 2024 09:00:00 +0900", 1});
  }
  ASSERT_TRUE(api.est_db_close(db, &ec));
  const CDatabasePairReader databases(api, indexPath);
  ASSERT_TRUE(databases.Ok());
  realGetDocAttr = api.est_db_get_doc_attr;
  api.est_db_get_doc_attr = CountedGetDocAttr;
  attributeReads = 0;
  const auto page =
      corvidex_search::SearchHitPage(api, databases.Get(), SearchQuery{"見積", {}, 1}, "@cdate NUMD", 0, 3);
  api.est_db_get_doc_attr = realGetDocAttr;
  ASSERT_TRUE(page);
  // The index's 305 hits less the two whose URIs the recent database holds, and the recent database's two.
  EXPECT_EQ(page->total, 305 - 2 + 2);
  ASSERT_EQ(page->hits.size(), 3u);
  EXPECT_EQ(page->hits[0].hit.subject, "r-new");
  EXPECT_LT(attributeReads, 40);
}

}  // namespace
