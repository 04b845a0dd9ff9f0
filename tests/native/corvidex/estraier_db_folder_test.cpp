// A folder's documents in the index database, against the stand-in library: found by the prefix of their URIs,
// removed one by one, and the counts and the informer's stages around a flush and a close.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "estraier_db_fixture.h"
#include "index/estraier_db.h"

namespace {
using estraier_db_fixture::EstraierDb;

class RecordingObserver : public IInformerObserver {
 public:
  void OnInform(const char*, int stage) override { stages.insert(stage); }
  std::set<int> stages;
};

TEST_F(EstraierDb, FindsAFoldersDocumentsByPrefixAndRemovesThem) {
  CEstraierDb db;
  RecordingObserver observer;
  EXPECT_EQ(db.GetDocNum(), 0);
  EXPECT_EQ(db.GetWordNum(), 0);
  ASSERT_TRUE(db.Open(index.c_str()));
  db.SetInformer(&observer);
  for (const char* path : {"Inbox\\1", "inbox2\\1", "INBOX\\sub\\1", "Outbox\\1", "Inbo\\1"}) {
    ASSERT_EQ(db.PutMessage(path, "Subject: s\r\n\r\nsome words"), CEstraierDb::PutResult::kStored);
  }

  auto uris = [&](const char* folder) {
    std::vector<std::string> found;
    int count = -1;
    int* ids = db.SearchFolder(folder, &count);
    for (int i = 0; i < count; ++i) {
      char* uri = db.GetDocUri(ids[i]);
      found.push_back(uri ? uri : "(none)");
      db.FreeMemory(uri);
    }
    db.FreeMemory(ids);
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(uris("Inbox"), (std::vector<std::string>{"cvdx:INBOX\\sub\\1", "cvdx:Inbox\\1", "cvdx:inbox2\\1"}));
  EXPECT_TRUE(uris("Drafts").empty());
  EXPECT_TRUE(uris("").empty());  // an empty prefix is refused, not "everything"

  int count = 0;
  int* ids = db.SearchFolder("Outbox", &count);
  ASSERT_EQ(count, 1);
  const int outboxId = ids[0];
  db.FreeMemory(ids);
  db.RemoveDoc(outboxId);
  db.RemoveDoc(outboxId);  // gone already: ignored
  EXPECT_EQ(db.GetDocUri(outboxId), nullptr);
  EXPECT_TRUE(uris("Outbox").empty());
  EXPECT_EQ(db.GetDocNum(), 4);

  db.Flush();
  EXPECT_GT(db.GetWordNum(), 0);
  EXPECT_TRUE(db.Close());
  EXPECT_EQ(observer.stages, (std::set<int>{IInformerObserver::kFlushingStage, IInformerObserver::kClosingStage}));
  EXPECT_EQ(db.GetDocNum(), 0);
  EXPECT_EQ(db.GetWordNum(), 0);
  EXPECT_EQ(db.GetDocUri(1), nullptr);
}
}  // namespace
