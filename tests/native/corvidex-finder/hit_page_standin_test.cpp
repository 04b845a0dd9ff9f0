// Pages of hits and snippets of index_search against the stand-in full-text library (libestraier.so of this
// build), bound through the table as the programs bind estraier.dll: the library's skip, the count of the whole
// result, the date order, and the snippet's marked words as the preview reads them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../library_by_path.h"
#include "finder_query.h"
#include "hit_page.h"
#include "hit_snippet.h"
#include "snippet_pieces.h"

namespace {
namespace fs = std::filesystem;

using corvidex_finder::ParseSnippet;
using corvidex_finder::SnippetPiece;
using corvidex_search::SearchHitPage;
using corvidex_search::SearchQuery;

using library_by_path::kPathLoader;
using library_by_path::libraryPath;

struct Message {
  const char* uri;
  const char* date;
  const char* subject;
  const char* text;
};

// Three messages hold the word, the second one most often; dates out of id order.
constexpr Message kMessages[] = {
    {"cvdx:Z:\\s\\Account\\a\\in:1.eml", "Mon, 1 Jan 2024 09:00:00 +0900", "見積のお願い", "見積書を添付します。"},
    {"cvdx:Z:\\s\\Account\\a\\in:2.eml", "Wed, 3 Jan 2024 15:30:00 +0900", "再見積",
     "修正した見積を送ります。前回の見積との違いは送料です。見積"},
    {"cvdx:Z:\\s\\Account\\a\\in:3.eml", "2023-12-24T10:00:00+09:00", "Meeting", "Agenda"},
    {"cvdx:Z:\\s\\Account\\a\\in:4.eml", "Tue, 2 Jan 2024 10:00:00 +0900", "Re: 見積", "The 見積 is fine"},
};

class HitPageStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryPath = std::string(MAILINDEX_BIN_DIR) + "/libestraier.so";
    if (!fs::exists(libraryPath)) GTEST_SKIP() << "stand-in library not built: " << libraryPath;
    char pattern[] = "/tmp/corvidex-finder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    api.LoadLibraries(kPathLoader);
    ASSERT_TRUE(api.Bind());
    int ec = 0;
    db = api.est_db_open((dir + "/index").c_str(), ESTDBWRITER | ESTDBCREAT, &ec);
    ASSERT_NE(db, nullptr) << ec;
    for (const Message& message : kMessages) {
      ESTDOC* doc = api.est_doc_new();
      api.est_doc_add_attr(doc, "@uri", message.uri);
      api.est_doc_add_attr(doc, "@cdate", message.date);
      api.est_doc_add_attr(doc, "@title", message.subject);
      api.est_doc_add_hidden_text(doc, message.subject);
      api.est_doc_add_text(doc, message.text);
      ASSERT_TRUE(api.est_db_put_doc(db, doc, ESTPDCLEAN));
      ids.push_back(api.est_doc_id(doc));
      api.est_doc_delete(doc);
    }
  }
  void TearDown() override {
    int ec = 0;
    if (db) api.est_db_close(db, &ec);
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::vector<std::string> Subjects(const corvidex_search::HitPage& page) {
    std::vector<std::string> subjects;
    for (const auto& ranked : page.hits) subjects.push_back(ranked.hit.subject);
    return subjects;
  }

  std::string dir;
  CEstraierApi api;
  ESTDB* db = nullptr;
  std::vector<int> ids;
};

TEST_F(HitPageStandin, PagesCountTheWholeResultAndRankFromTheSkip) {
  const SearchQuery query{"見積", {}, 1};
  const auto first = SearchHitPage(api, db, query, "", 0, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->total, 3);
  EXPECT_EQ(Subjects(*first), (std::vector<std::string>{"再見積", "見積のお願い"}));  // by score
  EXPECT_EQ(first->hits[0].rank, 1);
  EXPECT_GT(first->hits[0].score, first->hits[1].score);

  const auto second = SearchHitPage(api, db, query, "", 2, 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->total, 3);
  ASSERT_EQ(second->hits.size(), 1u);
  EXPECT_EQ(second->hits[0].rank, 3);
  EXPECT_EQ(second->hits[0].hit.subject, "Re: 見積");

  // A page beyond the end (the result shrank since the count): no hits, and the count taken again.
  const auto beyond = SearchHitPage(api, db, query, "", 10, 2);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->total, 3);
  EXPECT_TRUE(beyond->hits.empty());
}

// The quiet updates remove documents without cleaning their words, and a merge replaces them so: the library's
// phrase still finds them until the index is optimised. They are neither listed nor counted, and the ranks of a
// later page follow on from the first page's.
TEST_F(HitPageStandin, DocumentsRemovedWithoutCleaningAreNeitherListedNorCounted) {
  ASSERT_TRUE(api.est_db_out_doc(db, ids[1], 0));  // 再見積, the best hit
  int ec = 0;
  ASSERT_TRUE(api.est_db_close(db, &ec));
  db = api.est_db_open((dir + "/index").c_str(), ESTDBREADER, &ec);
  ASSERT_NE(db, nullptr) << ec;
  const SearchQuery query{"見積", {}, 1};
  const auto first = SearchHitPage(api, db, query, "", 0, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->total, 2);
  ASSERT_EQ(first->hits.size(), 1u);
  EXPECT_EQ(first->hits[0].rank, 1);
  const auto second = SearchHitPage(api, db, query, "", 1, 1);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->hits.size(), 1u);
  EXPECT_EQ(second->hits[0].rank, 2);
  EXPECT_NE(second->hits[0].hit.subject, first->hits[0].hit.subject);
  EXPECT_EQ(second->total, 2);
}

// The library reads a missing attribute as an empty value and a missing date as -1: a filter turned round finds the
// messages without the field too, and a range without a start leaves out a message without a date.
TEST_F(HitPageStandin, FiltersTurnedRoundFindMessagesWithoutTheFieldAndDateRangesNeedADate) {
  ESTDOC* doc = api.est_doc_new();
  api.est_doc_add_attr(doc, "@uri", "cvdx:Z:\\s\\Account\\a\\in:5.eml");
  api.est_doc_add_attr(doc, "@title", "undated");
  api.est_doc_add_attr(doc, "@author", "Tanaka <tanaka@example.com>");
  api.est_doc_add_attr(doc, "@content-type", "multipart/mixed; boundary=x");
  api.est_doc_add_text(doc, "見積");
  ASSERT_TRUE(api.est_db_put_doc(db, doc, ESTPDCLEAN));
  api.est_doc_delete(doc);
  using Set = std::set<std::string>;
  const struct {
    const char* text;
    Set subjects;
  } cases[] = {
      {"見積 -from:tanaka", {"見積のお願い", "再見積", "Re: 見積"}},
      {"見積 -has:attachment", {"見積のお願い", "再見積", "Re: 見積"}},
      {"見積 from:tanaka", {"undated"}},
      {"見積 before:2024-01-02", {"見積のお願い"}},
      {"見積 -after:2024-01-02", {"見積のお願い"}},
      {"見積 after:2024-01-02", {"再見積", "Re: 見積"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto query = corvidex_finder::BuildFinderQuery(c.text, {}, corvidex_search::QueryClock{0, 540});
    const auto page = SearchHitPage(api, db, query.query, query.orderExpression, 0, 10);
    ASSERT_TRUE(page);
    const std::vector<std::string> found = Subjects(*page);
    EXPECT_EQ(Set(found.begin(), found.end()), c.subjects);
    EXPECT_EQ(page->total, static_cast<int>(c.subjects.size()));
  }
}

// The library reads words separated by spaces as one phrase of adjacent words; the search box's words are each
// required wherever they stand, in any order.
TEST_F(HitPageStandin, WordsOfTheSearchBoxApartFromEachOtherAreFound) {
  const auto query =
      corvidex_finder::BuildFinderQuery("送料\xE3\x80\x80修正 見積", {}, corvidex_search::QueryClock{0, 540});
  ASSERT_FALSE(query.Empty());
  const auto page = SearchHitPage(api, db, query.query, query.orderExpression, 0, 10);
  ASSERT_TRUE(page);
  EXPECT_EQ(Subjects(*page), (std::vector<std::string>{"再見積"}));
  // The same words as one phrase of the library: not written next to each other.
  const auto phrase = SearchHitPage(api, db, SearchQuery{"送料 修正 見積", {}, 1}, "", 0, 10);
  ASSERT_TRUE(phrase);
  EXPECT_TRUE(phrase->hits.empty());
}

TEST_F(HitPageStandin, DateOrderReadsMailAndW3cDates) {
  const SearchQuery everything{"", {"@uri ISTRBW cvdx:"}, 1};
  const auto newest = SearchHitPage(api, db, everything, "@cdate NUMD", 0, 10);
  ASSERT_TRUE(newest);
  EXPECT_EQ(Subjects(*newest), (std::vector<std::string>{"再見積", "Re: 見積", "見積のお願い", "Meeting"}));
  const auto oldest = SearchHitPage(api, db, everything, "@cdate NUMA", 0, 10);
  ASSERT_TRUE(oldest);
  EXPECT_EQ(Subjects(*oldest), (std::vector<std::string>{"Meeting", "見積のお願い", "Re: 見積", "再見積"}));
}

TEST_F(HitPageStandin, SnippetMarksTheWordsInTheText) {
  const auto snippet = corvidex_search::MakeHitSnippet(api, db, ids[1], {"見積", "送料"});
  ASSERT_TRUE(snippet);
  EXPECT_EQ(ParseSnippet(*snippet), (std::vector<SnippetPiece>{{"修正した", false, false},
                                                               {"見積", true, false},
                                                               {"を送ります。前回の", false, false},
                                                               {"見積", true, false},
                                                               {"との違いは", false, false},
                                                               {"送料", true, false},
                                                               {"です。", false, false},
                                                               {"見積", true, false}}));
  // Letter case is ignored; the text keeps its own.
  const auto english = corvidex_search::MakeHitSnippet(api, db, ids[3], {"the"});
  ASSERT_TRUE(english);
  EXPECT_EQ(ParseSnippet(*english)[0], (SnippetPiece{"The", true, false}));
}

TEST_F(HitPageStandin, LongTextGivesPassagesAroundTheWords) {
  std::string text = "冒頭の文章です。";
  for (int i = 0; i < 40; ++i) text += "関係のない長い文章が続きます。";
  text += "ここに請求の話があります。";
  ESTDOC* doc = api.est_doc_new();
  api.est_doc_add_attr(doc, "@uri", "cvdx:long");
  api.est_doc_add_text(doc, text.c_str());
  ASSERT_TRUE(api.est_db_put_doc(db, doc, ESTPDCLEAN));
  const int id = api.est_doc_id(doc);
  api.est_doc_delete(doc);
  const auto snippet = corvidex_search::MakeHitSnippet(api, db, id, {"請求"}, {60, 8, 10});
  ASSERT_TRUE(snippet);
  const std::vector<SnippetPiece> pieces = ParseSnippet(*snippet);
  // The head (8 characters), then 5 characters before and after the word, as a passage of its own.
  EXPECT_EQ(pieces, (std::vector<SnippetPiece>{{"冒頭の文章です。", false, false},
                                               {"す。ここに", false, true},
                                               {"請求", true, false},
                                               {"の話があり", false, false}}));
}

TEST_F(HitPageStandin, SnippetOfARemovedDocumentIsNothing) {
  ASSERT_TRUE(api.est_db_out_doc(db, ids[0], ESTODCLEAN));
  EXPECT_FALSE(corvidex_search::MakeHitSnippet(api, db, ids[0], {"見積"}));
}

}  // namespace
