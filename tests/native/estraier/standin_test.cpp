// Properties of the stand-in library itself, beyond the behaviour table: its storage after a killed writer, a torn
// or damaged log, compaction, letter-case folding, digests, word boundaries, est-dump and the variant library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "exports.h"
#include "scratch_folder.h"
#include "standin_test_support.h"

namespace fs = std::filesystem;

namespace {

using namespace standin_test;

std::string LogPath(const std::string& database) {
  for (const auto& entry : fs::directory_iterator(database))
    if (entry.path().extension() == ".log") return entry.path().string();
  return {};
}

TEST(EstraierStandinStorage, KilledWriterLeavesADatabaseToRepairWithEverythingUpToItsLastFlush) {
  ScratchFolder scratch("killed");
  const std::string path = scratch.path() + "/index";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ESTDB* db = est_db_open(path.c_str(), kCreatingWriter, nullptr);
    bool ok = db && Put(db, "cvdx:a", "one") && Put(db, "cvdx:b", "two") && est_db_flush(db, -1) &&
              Put(db, "cvdx:c", "three");
    // Enough more to reach the log uncommitted, as a long job does between flushes.
    const std::string large(300000, 'z');
    for (int i = 0; ok && i < 40; ++i) ok = Put(db, "cvdx:large" + std::to_string(i), large);
    _exit(ok ? 0 : 1);  // no close: the process dies with puts pending
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_GT(fs::file_size(LogPath(path)), 8u << 20);
  // Cut short a commit as well: a torn record at the end of the log.
  std::ofstream(LogPath(path), std::ios::binary | std::ios::app) << "DOC1 torn";
  // Nobody may use it until it is repaired, readers included.
  int code = -1;
  EXPECT_FALSE(Open(path, ESTDBREADER, &code));
  EXPECT_EQ(code, 4);
  EXPECT_FALSE(Open(path, kCreatingWriter | ESTDBLCKNB, &code));
  EXPECT_EQ(code, 4);
  EXPECT_TRUE(est_db_repair(path.c_str(), 0, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fs::file_size(LogPath(path)) < (8u << 20), true);
  {
    DbPtr reader = Open(path, ESTDBREADER);
    ASSERT_TRUE(reader);
    EXPECT_EQ(Search(reader.get(), {"@uri ISTRBW cvdx:"}), (std::set<std::string>{"cvdx:a", "cvdx:b"}));
    EXPECT_EQ(est_db_put_doc(reader.get(), nullptr, 0), 0);
    EXPECT_EQ(est_db_error(reader.get()), 2);
  }
  DbPtr writer = Open(path);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(Put(writer.get(), "cvdx:c", "three again"));
  int ecode = -1;
  EXPECT_TRUE(est_db_close(writer.release(), &ecode));
  DbPtr reopened = Open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(Search(reopened.get(), {"@uri ISTRBW cvdx:"}, "again"), (std::set<std::string>{"cvdx:c"}));
  EXPECT_EQ(est_db_doc_num(reopened.get()), 3);
}

// Within one process a second open of a database is refused at once, whatever its mode, as the library refuses
// it; the locks between processes are the behaviour table's (its holder process).
TEST(EstraierStandinStorage, ASecondOpenWithinTheProcessIsRefusedAtOnce) {
  ScratchFolder scratch("lock");
  const std::string path = scratch.path() + "/index";
  DbPtr writer = Open(path);
  ASSERT_TRUE(writer && Put(writer.get(), "cvdx:a", "one"));
  int ecode = -1;
  for (int mode : {kCreatingWriter | ESTDBLCKNB, ESTDBREADER | ESTDBLCKNB, ESTDBREADER, ESTDBWRITER}) {
    EXPECT_FALSE(Open(path, mode, &ecode));
    EXPECT_EQ(ecode, 2) << mode;
  }
  // The same folder by another name is the same database.
  EXPECT_FALSE(Open(scratch.path() + "/./index/", ESTDBREADER, &ecode));
  EXPECT_EQ(ecode, 2);
  writer.reset();
  DbPtr reader = Open(path, ESTDBREADER | ESTDBLCKNB, &ecode);
  ASSERT_TRUE(reader);
  EXPECT_EQ(est_db_doc_num(reader.get()), 1);
  EXPECT_FALSE(Open(path, ESTDBREADER | ESTDBLCKNB, &ecode));
  EXPECT_EQ(ecode, 2);
  reader.reset();
  EXPECT_TRUE(Open(path, ESTDBWRITER, &ecode));
  // Without any lock, a reader opens beside a writer.
  writer = Open(path);
  EXPECT_TRUE(Open(path, ESTDBREADER | ESTDBNOLCK, &ecode));
  writer.reset();
  // A failed plain-writer open of an empty folder, or a reader's, leaves nothing behind in it.
  const std::string empty = scratch.path() + "/empty";
  fs::create_directory(empty);
  EXPECT_FALSE(Open(empty, ESTDBWRITER, &ecode));
  EXPECT_EQ(ecode, 4);
  EXPECT_FALSE(Open(empty, ESTDBREADER, &ecode));
  EXPECT_EQ(ecode, 4);
  EXPECT_TRUE(fs::is_empty(empty));
}

TEST(EstraierStandinStorage, DamagedLogIsADatabaseProblem) {
  ScratchFolder scratch("damaged");
  const std::string path = scratch.path() + "/index";
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db && Put(db.get(), "cvdx:a", "some text to damage"));
  }
  {
    std::fstream log(LogPath(path), std::ios::binary | std::ios::in | std::ios::out);
    log.seekp(30);
    log.put('#');
  }
  int ecode = -1;
  EXPECT_FALSE(Open(path, kCreatingWriter, &ecode));
  EXPECT_EQ(ecode, 4);
  // A meta file that is not the stand-in's is refused the same way.
  std::ofstream(path + "/standin.meta", std::ios::trunc) << "something else\n";
  EXPECT_FALSE(Open(path, kCreatingWriter, &ecode));
  EXPECT_EQ(ecode, 4);
  EXPECT_FALSE(est_db_repair(path.c_str(), 0, &ecode));
  EXPECT_EQ(ecode, 4);
}

TEST(EstraierStandinStorage, RepairKeepsTheRecordsBeforeTheFirstDamagedOne) {
  ScratchFolder scratch("repair");
  const std::string path = scratch.path() + "/index";
  uint64_t firstEnd = 0;
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db && Put(db.get(), "cvdx:a", "kept text") && est_db_flush(db.get(), -1));
    firstEnd = fs::file_size(LogPath(path));
    ASSERT_TRUE(Put(db.get(), "cvdx:b", "damaged text"));
  }
  {
    std::fstream log(LogPath(path), std::ios::binary | std::ios::in | std::ios::out);
    log.seekp(static_cast<std::streamoff>(firstEnd) + 30);
    log.put('#');
  }
  int ecode = -1;
  EXPECT_FALSE(Open(path, ESTDBREADER, &ecode));
  EXPECT_EQ(ecode, 4);
  ASSERT_TRUE(est_db_repair(path.c_str(), 0, &ecode));
  EXPECT_EQ(fs::file_size(LogPath(path)), firstEnd);
  DbPtr db = Open(path, ESTDBREADER, &ecode);
  ASSERT_TRUE(db);
  EXPECT_EQ(Search(db.get(), {"@uri ISTRBW cvdx:"}), (std::set<std::string>{"cvdx:a"}));
  // A database that another process has open is not repaired under it.
  DbPtr writer = Open(path, ESTDBWRITER | ESTDBLCKNB, &ecode);
  EXPECT_FALSE(writer);
  db.reset();
  writer = Open(path, ESTDBWRITER, &ecode);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(est_db_repair(path.c_str(), 0, &ecode));
  EXPECT_EQ(ecode, 3);
  // A folder without a database is no database to repair.
  EXPECT_FALSE(est_db_repair(scratch.path().c_str(), 0, &ecode));
  EXPECT_EQ(ecode, 5);
}

// The faults tests can ask for through the environment (standins/estraier/README.md).
TEST(EstraierStandinFaults, AFailingDatabaseTurnsFatalAndNeedsARepair) {
  ScratchFolder scratch("fail");
  const std::string path = scratch.path() + "/index";
  {
    EnvironmentVariable failing("ESTRAIER_STANDIN_FAIL_AFTER_PUTS", "2");
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
    EXPECT_TRUE(Put(db.get(), "cvdx:a", "one"));
    EXPECT_TRUE(est_db_flush(db.get(), -1));
    EXPECT_TRUE(Put(db.get(), "cvdx:b", "two"));
    EXPECT_FALSE(est_db_fatal(db.get()));
    EXPECT_FALSE(Put(db.get(), "cvdx:c", "three"));
    EXPECT_TRUE(est_db_fatal(db.get()));
    // As on a full disk: a database problem.
    EXPECT_EQ(est_db_error(db.get()), 4);
    EXPECT_FALSE(est_db_flush(db.get(), -1));
    int ecode = -1;
    EXPECT_FALSE(est_db_close(db.release(), &ecode));
    EXPECT_EQ(ecode, 4);
  }
  int ecode = -1;
  EXPECT_FALSE(Open(path, ESTDBREADER, &ecode));
  EXPECT_EQ(ecode, 4);
  ASSERT_TRUE(est_db_repair(path.c_str(), 0, &ecode));
  DbPtr db = Open(path, ESTDBREADER, &ecode);
  ASSERT_TRUE(db);
  EXPECT_EQ(Search(db.get(), {"@uri ISTRBW cvdx:"}), (std::set<std::string>{"cvdx:a"}));
}

TEST(EstraierStandinFaults, ARefusedDocumentIsNotFatal) {
  ScratchFolder scratch("refuse");
  EnvironmentVariable refusing("ESTRAIER_STANDIN_REFUSE_URI", ":bad");
  DbPtr db = Open(scratch.path() + "/index");
  ASSERT_TRUE(db);
  EXPECT_FALSE(Put(db.get(), "cvdx:Inbox:bad1", "refused"));
  EXPECT_EQ(est_db_error(db.get()), 1);
  EXPECT_FALSE(est_db_fatal(db.get()));
  EXPECT_TRUE(Put(db.get(), "cvdx:Inbox:good", "stored"));
  EXPECT_EQ(est_db_doc_num(db.get()), 1);
  int ecode = -1;
  EXPECT_TRUE(est_db_close(db.release(), &ecode));
}

TEST(EstraierStandinStorage, CompactionKeepsTheLiveDocumentsAndRemovesLeftovers) {
  ScratchFolder scratch("compaction");
  const std::string path = scratch.path() + "/index";
  const std::string body(2000, 'x');
  int words = 0;
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Put(db.get(), "cvdx:m" + std::to_string(i), body + " round" + std::to_string(round)));
    est_db_flush(db.get(), -1);
    words = est_db_word_num(db.get());
  }
  const std::string log = LogPath(path);
  EXPECT_EQ(fs::path(log).filename(), "docs-2.log");
  EXPECT_LT(fs::file_size(log), 40u * 2300u);
  // Files an interrupted compaction or meta update would leave behind.
  std::ofstream(path + "/docs-3.log") << "partial";
  std::ofstream(path + "/standin.meta.tmp") << "partial";
  DbPtr db = Open(path);
  ASSERT_TRUE(db);
  EXPECT_FALSE(fs::exists(path + "/docs-3.log"));
  EXPECT_FALSE(fs::exists(path + "/standin.meta.tmp"));
  EXPECT_EQ(est_db_doc_num(db.get()), 40);
  EXPECT_EQ(est_db_word_num(db.get()), words);
  EXPECT_EQ(Search(db.get(), {}, "round2").size(), 40u);
  EXPECT_TRUE(Search(db.get(), {}, "round1").empty());
  EXPECT_EQ(Attribute(db.get(), est_db_uri_to_id(db.get(), "cvdx:m7"), "@id"),
            std::to_string(est_db_uri_to_id(db.get(), "cvdx:m7")));
}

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

// The MD5 of the text and a line feed (no text: of nothing), across the lengths where MD5 pads into a second block.
TEST(EstraierStandinDocument, DigestIsTheMd5OfTheTexts) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
               {"abc", "0bee89b07a248e27c83fc3d5951213c1"},
               {std::string(54, 'a'), "3730e8179e6c91f207e1b584223fb50e"},
               {std::string(55, 'a'), "f8b79ac8d8f1537a68fcc05f7e34be90"},
               {std::string(63, 'a'), "18771d92fec7fc9374ef7c5a3e2ab50f"},
               {"日本語のテキスト", "3dac798b60596cb5f3a34df1f6f2898e"}};
  ScratchFolder scratch("digest");
  DbPtr db = Open(scratch.path() + "/index");
  ASSERT_TRUE(db);
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(db.get(), "cvdx:" + c.text, c.text));
    EXPECT_EQ(Attribute(db.get(), est_db_uri_to_id(db.get(), ("cvdx:" + c.text).c_str()), "@digest"), c.digest);
  }
}

TEST(EstraierStandinDocument, DraftReadsBackIntoTheSameDocument) {
  DocPtr doc(est_doc_new());
  est_doc_add_attr(doc.get(), "@uri", "cvdx:x");
  est_doc_add_attr(doc.get(), "@title", "件名");
  est_doc_add_text(doc.get(), "first");
  est_doc_add_text(doc.get(), "second");
  est_doc_add_hidden_text(doc.get(), "hidden");
  char* draft = est_doc_dump_draft(doc.get());
  DocPtr copy(est_doc_new_from_draft(draft));
  char* again = est_doc_dump_draft(copy.get());
  EXPECT_STREQ(again, draft);
  std::free(draft);
  std::free(again);
}

TEST(EstraierStandinTools, EstDumpListsEveryDocument) {
  ScratchFolder scratch("dump");
  const std::string path = scratch.path() + "/index";
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(Put(db.get(), "cvdx:受信箱:1", "本文です", "件名"));
    DocPtr doc(est_doc_new());
    est_doc_add_attr(doc.get(), "@uri", "cvdx:受信箱:2");
    est_doc_add_hidden_text(doc.get(), "隠し");
    est_doc_add_text(doc.get(), "line one");
    est_doc_add_text(doc.get(), "line two");
    ASSERT_TRUE(est_db_put_doc(db.get(), doc.get(), ESTPDCLEAN));
    est_db_flush(db.get(), -1);
  }
  FILE* pipe = popen((std::string(MAILINDEX_BIN_DIR) + "/est-dump '" + path + "'").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(output,
            "# database: " + path +
                "\n# documents: 2\n# words: 7\n"
                "\n[document 1]\n@digest=997906631b60502b313593db7c4be813\n@id=1\n@title=件名\n@uri=cvdx:受信箱:1\n"
                "text: 本文です\n"
                "\n[document 2]\n@digest=000ba88a223b613df597ccb88a5fde49\n@id=2\n@uri=cvdx:受信箱:2\nhidden: 隠し\n"
                "text: line one\ntext: line two\n");
}

TEST(EstraierStandinTools, VariantLacksOnlyVectorCosine) {
  void* variant = dlopen(MAILINDEX_BIN_DIR "/novector/libestraier.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(variant, nullptr) << dlerror();
  EXPECT_EQ(dlsym(variant, "est_vector_cosine"), nullptr);
  EXPECT_NE(dlsym(variant, "est_vector_set_target"), nullptr);
  EXPECT_NE(dlsym(variant, "est_db_open"), nullptr);
  dlclose(variant);
}

}  // namespace
