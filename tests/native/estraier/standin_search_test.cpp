// Searching the stand-in library: letter-case folding, what a word and adjacent words are, and phrases that find the
// same documents wherever their posting lists lie.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exports.h"
#include "scratch_folder.h"
#include "standin_test_support.h"

namespace {

using namespace standin_test;

TEST(EstraierStandinSearch, CaseFoldingCoversLatinGreekCyrillicAndFullWidth) {
  ScratchFolder scratch("folding");
  DbPtr db = Open(scratch.path() + "/index");
  ASSERT_TRUE(db);
  for (const char* uri : {"cvdx:ÉCOLE", "cvdx:ΑΒΓ", "cvdx:ДОМ", "cvdx:ŁÓDŹ", "cvdx:ＡＢＣ"})
    ASSERT_TRUE(Put(db.get(), uri, uri));
  const struct {
    const char* prefix;
    const char* expected;
  } cases[] = {{"école", "cvdx:ÉCOLE"},
               {"αβγ", "cvdx:ΑΒΓ"},
               {"дом", "cvdx:ДОМ"},
               {"łódź", "cvdx:ŁÓDŹ"},
               {"ａｂｃ", "cvdx:ＡＢＣ"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Search(db.get(), {std::string("@uri ISTRBW cvdx:") + c.prefix}), (std::set<std::string>{c.expected}))
        << c.prefix;
    EXPECT_TRUE(Search(db.get(), {std::string("@uri STRBW cvdx:") + c.prefix}).empty()) << c.prefix;
    EXPECT_EQ(Search(db.get(), {}, c.prefix), (std::set<std::string>{c.expected})) << c.prefix;
  }
}

TEST(EstraierStandinSearch, LatinWordsMatchWholeJapaneseWordsAnywhere) {
  ScratchFolder scratch("words");
  DbPtr db = Open(scratch.path() + "/index");
  ASSERT_TRUE(db);
  ASSERT_TRUE(Put(db.get(), "cvdx:1", "concatenate the strings"));
  ASSERT_TRUE(Put(db.get(), "cvdx:2", "a cat, and a dog"));
  ASSERT_TRUE(Put(db.get(), "cvdx:3", "東京都庁"));
  ASSERT_TRUE(Put(db.get(), "cvdx:4", "the dog barks"));
  EXPECT_EQ(Search(db.get(), {}, "cat"), (std::set<std::string>{"cvdx:2"}));
  EXPECT_EQ(Search(db.get(), {}, "CAT OR strings"), (std::set<std::string>{"cvdx:1", "cvdx:2"}));
  EXPECT_EQ(Search(db.get(), {}, "the ANDNOT dog"), (std::set<std::string>{"cvdx:1"}));
  EXPECT_EQ(Search(db.get(), {}, "京都"), (std::set<std::string>{"cvdx:3"}));
  EXPECT_EQ(Search(db.get(), {}, "[UVSET]").size(), 4u);
}

// What adjacent means in the stand-in (standins/estraier/README.md): the tokens after normalisation follow each
// other. A punctuation mark is a token that stands between words; a blank in the text only where the phrase has one
// too, so a Japanese word written without a blank is not found where the text splits it, with or without posting
// lists.
TEST(EstraierStandinSearch, PhraseWordsAreAdjacentTokensOfTheNormalisedText) {
  ScratchFolder scratch("adjacent");
  DbPtr db = Open(scratch.path() + "/index");
  ASSERT_TRUE(db);
  ASSERT_TRUE(Put(db.get(), "cvdx:1", "hello, world"));
  ASSERT_TRUE(Put(db.get(), "cvdx:2", "Hello World"));
  ASSERT_TRUE(Put(db.get(), "cvdx:3", "紅葉 狩りの季節"));
  ASSERT_TRUE(Put(db.get(), "cvdx:4", "ｆｏｏ－ｂａｒ"));  // full width
  ASSERT_TRUE(Put(db.get(), "cvdx:5", "Windows版の案内"));
  const struct {
    const char* phrase;
    std::set<std::string> expected;
  } cases[] = {
      {"hello world", {"cvdx:2"}},
      {"hello, world", {"cvdx:1"}},
      {"hello,world", {}},  // the text has a blank where the phrase has none
      {"hello , world", {"cvdx:1"}},
      {"紅葉狩り", {}},
      {"紅葉 狩り", {"cvdx:3"}},
      {"葉 狩りの", {"cvdx:3"}},
      {"foo-bar", {"cvdx:4"}},
      {"foo - bar", {"cvdx:4"}},
      {"foo bar", {}},
      {"oo-ba", {}},
      {"windows版", {"cvdx:5"}},
      {"WINDOWS 版の", {"cvdx:5"}},
      {"\"hello world\"", {}},  // quotes are characters in the default syntax
  };
  for (const char* stage : {"pending", "flushed"}) {
    for (const auto& c : cases) EXPECT_EQ(Search(db.get(), {}, c.phrase), c.expected) << stage << ": " << c.phrase;
    ASSERT_TRUE(est_db_flush(db.get(), -1));
  }
}

// The index of words only passes documents over: every phrase finds what reading every text would find, whether
// the documents' posting lists are on disk, still in the writer's memory, missing (committed by a sync, not yet
// flushed) or rewritten by a compaction.
TEST(EstraierStandinSearch, PhrasesFindTheSameDocumentsWhereverTheirPostingListsLie) {
  ScratchFolder scratch("postings");
  const std::string path = scratch.path() + "/index";
  const struct {
    const char* phrase;
    std::set<std::string> expected;  // before cvdx:3 is removed
  } cases[] = {
      {"紅", {"cvdx:1", "cvdx:5", "cvdx:6"}},  // a lone character inside longer runs
      {"葉狩", {"cvdx:1"}},
      {"紅葉", {"cvdx:1", "cvdx:5"}},
      {"紅葉狩りに行", {"cvdx:1"}},
      {"item42", {"cvdx:2"}},
      {"ITEM7 議事録", {}},
      {"議事録 item420", {"cvdx:3"}},
      {"o-ba", {}},
      {"-bar", {"cvdx:5"}},
      {"foo-bar AND 紅葉", {"cvdx:5"}},
      {"紅葉 and foo-bar", {"cvdx:5"}},
      {"紅葉 foo-bar", {}},
      {"紅葉 OR item7", {"cvdx:1", "cvdx:2", "cvdx:5"}},
      {"議事録 ANDNOT item420", {"cvdx:4"}},
      {"見出し", {"cvdx:6"}},  // a hidden text
      {"欠席", {}},
  };
  auto check = [&](ESTDB* db, const std::string& stage, const std::string& removed) {
    for (const auto& c : cases) {
      std::set<std::string> expected = c.expected;
      expected.erase(removed);
      EXPECT_EQ(Search(db, {}, c.phrase), expected) << stage << ": " << c.phrase;
    }
  };
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(Put(db.get(), "cvdx:1", "紅葉狩りに行きました"));
    ASSERT_TRUE(Put(db.get(), "cvdx:2", "item42 and item7 notes"));
    ASSERT_TRUE(Put(db.get(), "cvdx:3", "議事録 item420"));
    ASSERT_TRUE(Put(db.get(), "cvdx:4", "打ち合わせの議事録"));
    ASSERT_TRUE(est_db_flush(db.get(), -1));
    ASSERT_TRUE(Put(db.get(), "cvdx:5", "紅葉 and foo-bar baz"));
    DocPtr hidden(est_doc_new());
    est_doc_add_attr(hidden.get(), "@uri", "cvdx:6");
    est_doc_add_text(hidden.get(), "紅");
    est_doc_add_hidden_text(hidden.get(), "見出し");
    ASSERT_TRUE(est_db_put_doc(db.get(), hidden.get(), ESTPDCLEAN));
    check(db.get(), "flushed and pending", "");
    ASSERT_TRUE(est_db_sync(db.get()));
    DbPtr reader = Open(path, ESTDBREADER | ESTDBNOLCK);
    ASSERT_TRUE(reader);
    check(reader.get(), "synced, not flushed", "");
  }
  {
    DbPtr reader = Open(path, ESTDBREADER);
    ASSERT_TRUE(reader);
    check(reader.get(), "reopened", "");
  }
  DbPtr db = Open(path);
  ASSERT_TRUE(db);
  ASSERT_TRUE(est_db_out_doc(db.get(), est_db_uri_to_id(db.get(), "cvdx:3"), 0));
  ASSERT_TRUE(est_db_optimize(db.get(), 0));
  check(db.get(), "compacted", "cvdx:3");
  db.reset();
  DbPtr reader = Open(path, ESTDBREADER);
  ASSERT_TRUE(reader);
  check(reader.get(), "compacted and reopened", "cvdx:3");
}

}  // namespace
