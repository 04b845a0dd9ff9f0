// The stand-in library's storage: a killed writer, a second open within the process, a torn or damaged log and its
// repair, and the compaction of its log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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

}  // namespace
