// The index database object against the fake library: the open attempts that never wait, repair only while
// closed, and the informer's messages of an open database that it passes on by their prefixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estraier_db_fake.h"
#include "index/estraier_db.h"

namespace {
using namespace estraier_db_fake;

TEST_F(EstraierDbFake, OpenTriesAPlainWriterSecondAndOpensOnce) {
  fake.failingOpenModes = {ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB};
  CEstraierDb db(kFakeLoader);
  EXPECT_TRUE(db.Open("index"));
  EXPECT_TRUE(db.Open("index"));
  EXPECT_EQ(db.LastErrorCode(), 0);
  EXPECT_TRUE(db.Close());
  EXPECT_TRUE(db.Close());
  EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190", "est_db_open index 34", kBoundCache, "est_db_close"}));

  fake.calls.clear();
  fake.failingOpenModes = {ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB, ESTDBWRITER | ESTDBLCKNB};
  EXPECT_FALSE(db.Open("index"));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.LastErrorCode(), 5);
  EXPECT_EQ(fake.calls.size(), 2u);
}

// A lock failure or a damaged database is the answer: a second attempt would meet the same.
TEST_F(EstraierDbFake, OpenNeverWaitsAndStopsAtALockFailureOrADamagedDatabase) {
  for (int code : {3, 4}) {
    SCOPED_TRACE(code);
    fake = FakeLibrary{};
    fake.failingOpenModes = {ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB, ESTDBWRITER | ESTDBLCKNB};
    fake.openErrorCode = code;
    CEstraierDb db(kFakeLoader);
    EXPECT_FALSE(db.Open("index"));
    EXPECT_EQ(db.LastErrorCode(), code);
    EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190"}));
  }
}

TEST_F(EstraierDbFake, RepairOnlyWhileClosed) {
  CEstraierDb db(kFakeLoader);
  EXPECT_TRUE(db.Repair("index"));
  EXPECT_EQ(db.LastErrorCode(), 0);
  fake.repairErrorCode = 3;
  EXPECT_FALSE(db.Repair("index"));
  EXPECT_EQ(db.LastErrorCode(), 3);
  EXPECT_EQ(fake.calls, (Calls{"est_db_repair index 0", "est_db_repair index 0"}));
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();
  EXPECT_FALSE(db.Repair("index"));
  EXPECT_TRUE(fake.calls.empty());
}

class RecordingObserver : public IInformerObserver {
 public:
  void OnInform(const char* message, int stage) override { seen.push_back(std::to_string(stage) + " " + message); }
  std::vector<std::string> seen;
};

TEST_F(EstraierDbFake, InformerMatchesFlushingAndClosingPrefixesIgnoringCase) {
  CEstraierDb db(kFakeLoader);
  RecordingObserver observer;
  db.SetInformer(&observer);  // closed: nothing is installed
  EXPECT_EQ(fake.informer, nullptr);
  ASSERT_TRUE(db.Open("index"));
  db.SetInformer(&observer);
  ASSERT_NE(fake.informer, nullptr);
  for (const char* message :
       {"status: name=index dnum=0", "Flushing index words: dnum=1", "flush", "flushin", "closing: name=index",
        "CLOSING", "closin", "", "cleaning dispensable keys", " flushing"}) {
    fake.informer(message, fake.informerOpaque);
  }
  EXPECT_EQ(observer.seen, (Calls{"0 Flushing index words: dnum=1", "1 closing: name=index", "1 CLOSING"}));

  // Without an observer the messages go nowhere.
  observer.seen.clear();
  db.SetInformer(nullptr);
  fake.informer("flushing", fake.informerOpaque);
  EXPECT_TRUE(observer.seen.empty());
}
}  // namespace
