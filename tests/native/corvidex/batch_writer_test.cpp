// The quiet updates' writer against the stand-in full-text library (libestraier.so of this build): what it stores,
// skips and removes, and that it holds the index only until a batch closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "autoindex/batch_writer.h"
#include "index/estraier_db.h"

namespace {
namespace fs = std::filesystem;

const std::string kBinDir = MAILINDEX_BIN_DIR;
const std::string kFolder = "Z:\\s\\Account\\taro\\inbox";

std::string Message(const std::string& subject, const std::string& body) {
  return "From: taro@example.jp\r\nSubject: " + subject + "\r\nDate: Sun, 09 Aug 2009 10:00:00 +0900\r\n\r\n" + body +
         "\r\n";
}

class BatchWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBinDir + "/libestraier.so")) GTEST_SKIP() << "stand-in library not built";
    char pattern[] = "/tmp/corvidex-batch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    index = dir + "/index";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  CBatchWriter MakeWriter(CEstraierDb& db) {
    return CBatchWriter(db, index, true, DocumentFormat::kRaw, [](std::string_view raw) {
      text.assign(raw);  // the test's messages are ASCII: the same in code page 932 and UTF-8
      return text.c_str();
    });
  }

  static UpdateBatch Batch(unsigned pass, std::vector<QueuedMessage> messages, bool closeAfter) {
    UpdateBatch batch;
    batch.pass = pass;
    batch.folderUtf8 = kFolder;
    batch.messages = std::move(messages);
    batch.closeAfter = closeAfter;
    return batch;
  }

  // The URIs of the index, read by a reader that does not wait: empty and false while a writer holds it.
  bool ReadUris(std::vector<std::string>& uris) {
    CEstraierDb reader;
    if (!reader.Open(index.c_str())) return false;
    int count = 0;
    int* ids = reader.SearchFolder(kFolder.c_str(), &count);
    for (int i = 0; i < count; ++i) {
      char* uri = reader.GetDocUri(ids[i]);
      if (uri) uris.emplace_back(uri);
      reader.FreeMemory(uri);
    }
    reader.FreeMemory(ids);
    return true;
  }

  static inline std::string text;
  std::string dir;
  std::string index;
};

TEST_F(BatchWriter, HoldsTheIndexUntilABatchClosesItAndStoresOnlyNewAndChangedMessages) {
  CEstraierDb db;
  ASSERT_TRUE(db.IsLoaded());
  CBatchWriter writer = MakeWriter(db);
  const std::string a = kFolder + ":0001.eml", b = kFolder + ":0002.eml";
  CBatchWriter::Outcome outcome = writer.Write(Batch(1, {{a, Message("one", "alpha")}}, false));
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_TRUE(writer.IsOpen());
  std::vector<std::string> uris;
  EXPECT_FALSE(ReadUris(uris));  // the burst goes on: a reader finds the index busy

  outcome = writer.Write(Batch(1, {{b, Message("two", "beta")}}, true));
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_FALSE(writer.IsOpen());
  ASSERT_TRUE(ReadUris(uris));
  EXPECT_EQ(uris.size(), 2u);

  // The next pass reads both again: the unchanged one is skipped, the changed one stored again.
  outcome = writer.Write(Batch(2, {{a, Message("one", "alpha")}, {b, Message("two", "gamma")}}, true));
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kNone);
  EXPECT_EQ(outcome.stored, 1);
}

TEST_F(BatchWriter, ACompletePassRemovesTheFolderOwnGoneMessagesOnly) {
  CEstraierDb db;
  CBatchWriter writer = MakeWriter(db);
  const std::string kept = kFolder + ":0001.eml", gone = kFolder + ":0002.eml";
  const std::string sub = kFolder + "\\sub:0001.eml", sibling = kFolder + "2:0001.eml";
  writer.Write(Batch(1,
                     {{kept, Message("kept", "alpha")},
                      {gone, Message("gone", "beta")},
                      {sub, Message("sub", "gamma")},
                      {sibling, Message("sibling", "delta")}},
                     true));

  UpdateBatch pass = Batch(2, {{kept, Message("kept", "alpha")}}, true);
  pass.complete = true;
  pass.presentPaths = {kept};
  const CBatchWriter::Outcome outcome = writer.Write(pass);
  EXPECT_EQ(outcome.removed, 1);
  std::vector<std::string> uris;
  ASSERT_TRUE(ReadUris(uris));
  EXPECT_EQ(uris.size(), 3u);
  for (const std::string& uri : uris) EXPECT_NE(uri, "cvdx:" + gone);

  // A pass that was not seen whole removes nothing.
  UpdateBatch partial = Batch(3, {}, true);
  partial.presentPaths = {};
  EXPECT_EQ(writer.Write(partial).removed, 0);
}

TEST_F(BatchWriter, AListingTellsWhichMessagesHaveNoDocument) {
  CEstraierDb db;
  CBatchWriter writer = MakeWriter(db);
  const std::string indexed = kFolder + ":0001.eml", gone = kFolder + ":0002.eml", arrived = kFolder + ":0003.eml";
  writer.Write(Batch(1, {{indexed, Message("one", "alpha")}, {gone, Message("two", "beta")}}, true));

  UpdateBatch listing = Batch(2, {}, false);
  listing.listing = listing.complete = true;
  listing.presentPaths = {arrived, indexed, ""};  // a path that could not be converted keeps its place
  const CBatchWriter::Outcome outcome = writer.Write(listing);
  EXPECT_EQ(outcome.unstamped, (std::vector<int>{0, 2}));
  EXPECT_EQ(outcome.removed, 0);  // the gone ones are removed at the end of the pass, not by a listing
  EXPECT_TRUE(writer.IsOpen());   // the texts of the new ones follow in the same burst
}

TEST_F(BatchWriter, ABusyIndexFailsThePassWhoseLaterBatchesAreDropped) {
  CEstraierDb holder;
  ASSERT_TRUE(holder.Open(index.c_str()));  // another writer
  CEstraierDb db;
  CBatchWriter writer = MakeWriter(db);
  const CBatchWriter::Outcome outcome = writer.Write(Batch(1, {{kFolder + ":0001.eml", Message("a", "b")}}, false));
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kBusy);
  EXPECT_FALSE(writer.IsOpen());
  holder.Close();
  EXPECT_EQ(writer.Write(Batch(1, {{kFolder + ":0002.eml", Message("c", "d")}}, true)).stored, 0);
  // The pass that starts over stores.
  EXPECT_EQ(writer.Write(Batch(2, {{kFolder + ":0002.eml", Message("c", "d")}}, true)).stored, 1);
}

}  // namespace
