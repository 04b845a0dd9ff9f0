// The faults the stand-in library can be asked for through the environment: a database that fails and turns fatal,
// and a document that is refused without harm to the database.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exports.h"
#include "scratch_folder.h"
#include "standin_test_support.h"

namespace {

using namespace standin_test;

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

}  // namespace
