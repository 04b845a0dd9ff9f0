// The quiet updates' writer against the stand-in full-text library (libestraier.so of this build): what it stores
// in the recent-mail database, skips as current in the index and removes from both, that it holds them only until
// a batch closes them, and the merge of the recent database into the index.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "autoindex/batch_writer.h"
#include "helper_process.h"
#include "index/estraier_db.h"
#include "index/index_path.h"
#include "index/message_indexer.h"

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
    recent = RecentIndexPath(index);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  CBatchWriter MakeWriter() {
    return CBatchWriter(recentDb, indexDb, index, true, DocumentFormat::kRaw, [](std::string_view raw) {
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

  // Stores messages in the index as a menu job does (with the stamp of what they were made from).
  void IndexAsAJob(const std::vector<QueuedMessage>& messages) {
    CEstraierDb db;
    ASSERT_TRUE(db.Open(index.c_str()));
    CMessageIndexer indexer(db, true, DocumentFormat::kRaw);
    for (const QueuedMessage& m : messages)
      indexer.Index(m.utf8Path.c_str(), m.rawText, [&] { return m.rawText.c_str(); });
    ASSERT_TRUE(db.Close());
  }

  // The error code of an open of the database at path with mode by another process (estraier-holder, beside this
  // program, which closes it again at once): what a search program meets while the writer holds the databases.
  // Within one process the library refuses a second open of a database at once, whoever holds it.
  int OpenCodeElsewhere(const std::string& path, int mode) {
    const std::string ready = dir + "/ready-" + std::to_string(++helpers);
    HelperProcess holder;
    if (!holder.Start({path, "open", std::to_string(mode), ready, "0"})) return -1;
    int code = -1;
    if (WaitForFile(ready)) {
      if (std::FILE* file = std::fopen(ready.c_str(), "rb")) {
        if (std::fscanf(file, "%d", &code) != 1) code = -1;
        std::fclose(file);
      }
    }
    holder.Wait();
    return code;
  }
  int helpers = 0;

  // The URIs of the folder's documents in the database at path, read by a reader that does not wait: false while
  // a writer holds it, or when there is none.
  static bool ReadUris(const std::string& path, std::vector<std::string>& uris) {
    uris.clear();
    CEstraierDb reader;
    if (!reader.OpenReader(path.c_str())) return false;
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
  std::string recent;
  CEstraierDb recentDb;
  CEstraierDb indexDb{recentDb.Loader()};
};

const std::string kA = kFolder + ":0001.eml", kB = kFolder + ":0002.eml", kC = kFolder + ":0003.eml";

TEST_F(BatchWriter, NewMailGoesToTheRecentDatabaseHeldOnlyUntilABatchClosesIt) {
  ASSERT_TRUE(recentDb.IsLoaded());
  IndexAsAJob({{kA, Message("one", "alpha")}});
  CBatchWriter writer = MakeWriter();
  CBatchWriter::Outcome outcome = writer.Write(Batch(1, {{kB, Message("two", "beta")}}, false));
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_TRUE(writer.IsOpen());
  std::vector<std::string> uris;
  // The burst goes on: a reader finds the recent database busy, and the index free (it is only read).
  EXPECT_EQ(OpenCodeElsewhere(recent, ESTDBREADER | ESTDBLCKNB), kEstErrorLock);
  EXPECT_EQ(OpenCodeElsewhere(index, ESTDBREADER | ESTDBLCKNB), 0);

  outcome = writer.Write(Batch(1, {{kC, Message("three", "gamma")}}, true));
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(writer.RecentDocuments(), 2);
  ASSERT_TRUE(ReadUris(recent, uris));
  EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + kB, "cvdx:" + kC}));
  ASSERT_TRUE(ReadUris(index, uris));
  EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + kA}));  // the large index is never written with new mail

  // The next pass: current ones are skipped wherever they are; a changed one is stored again in the recent one.
  outcome = writer.Write(Batch(2, {{kA, Message("one", "alpha")}, {kB, Message("two", "beta")}}, false));
  EXPECT_EQ(outcome.stored, 0);
  EXPECT_TRUE(ReadUris(recent, uris));  // nothing stored: searches find it free though the pass goes on
  outcome = writer.Write(Batch(2, {{kA, Message("one", "changed")}}, true));
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kNone);
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_EQ(writer.RecentDocuments(), 3);
}

TEST_F(BatchWriter, ACompletePassRemovesTheFolderOwnGoneMessagesFromBothDatabases) {
  const std::string sub = kFolder + "\\sub:0001.eml", sibling = kFolder + "2:0001.eml";
  IndexAsAJob({{kA, Message("kept", "alpha")}, {kB, Message("gone", "beta")}, {sub, Message("sub", "gamma")}});
  CBatchWriter writer = MakeWriter();
  writer.Write(Batch(1, {{kC, Message("gone too", "delta")}, {sibling, Message("sibling", "epsilon")}}, true));

  UpdateBatch pass = Batch(2, {{kA, Message("kept", "alpha")}}, true);
  pass.complete = true;
  pass.presentPaths = {kA};
  const CBatchWriter::Outcome outcome = writer.Write(pass);
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kNone);
  EXPECT_EQ(outcome.removed, 2);
  std::vector<std::string> uris;
  ASSERT_TRUE(ReadUris(index, uris));
  EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + kA, "cvdx:" + sub}));
  ASSERT_TRUE(ReadUris(recent, uris));
  EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + sibling}));

  // A pass that was not seen whole removes nothing.
  UpdateBatch partial = Batch(3, {}, true);
  EXPECT_EQ(writer.Write(partial).removed, 0);
}

TEST_F(BatchWriter, AListingTellsWhichMessagesHaveNoDocumentInEither) {
  IndexAsAJob({{kA, Message("one", "alpha")}});
  CBatchWriter writer = MakeWriter();
  writer.Write(Batch(1, {{kB, Message("two", "beta")}}, true));

  UpdateBatch listing = Batch(2, {}, false);
  listing.listing = true;
  listing.presentPaths = {kC, kA, "", kB};  // a path that could not be converted keeps its place
  const CBatchWriter::Outcome outcome = writer.Write(listing);
  EXPECT_EQ(outcome.unstamped, (std::vector<int>{0, 2}));
  EXPECT_TRUE(writer.IsOpen());  // the index is still read for the texts that follow in the same burst...
  std::vector<std::string> uris;
  EXPECT_TRUE(ReadUris(recent, uris));  // ...but the recent database, unchanged by a listing, is let go at once
}

TEST_F(BatchWriter, ABusyDatabaseFailsThePassWhoseLaterBatchesAreDropped) {
  HelperProcess holder;  // another program's writer
  const std::string ready = dir + "/holder-ready", release = dir + "/holder-release";
  ASSERT_TRUE(holder.Start({recent, "open", std::to_string(ESTDBWRITER | ESTDBCREAT), ready, release}));
  ASSERT_TRUE(WaitForFile(ready));
  CBatchWriter writer = MakeWriter();
  const CBatchWriter::Outcome outcome = writer.Write(Batch(1, {{kA, Message("a", "b")}}, false));
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kBusy);
  EXPECT_FALSE(writer.IsOpen());
  std::fclose(std::fopen(release.c_str(), "wb"));
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(writer.Write(Batch(1, {{kB, Message("c", "d")}}, true)).stored, 0);
  // The pass that starts over stores.
  EXPECT_EQ(writer.Write(Batch(2, {{kB, Message("c", "d")}}, true)).stored, 1);
}

TEST_F(BatchWriter, AMergeMovesRecentMailIntoTheIndexAndRemovesTheRecentDatabase) {
  IndexAsAJob({{kA, Message("one", "alpha")}, {kB, Message("two", "beta")}});
  CBatchWriter writer = MakeWriter();
  writer.Write(Batch(1, {{kB, Message("two", "changed")}, {kC, Message("three", "gamma")}}, true));
  ASSERT_EQ(writer.RecentDocuments(), 2);

  UpdateBatch merge;
  merge.merge = true;
  const CBatchWriter::Outcome outcome = writer.Write(merge);
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kNone);
  EXPECT_EQ(outcome.merged, 2);
  EXPECT_EQ(writer.RecentDocuments(), 0);
  EXPECT_FALSE(fs::exists(recent));
  std::vector<std::string> uris;
  ASSERT_TRUE(ReadUris(index, uris));
  EXPECT_EQ(uris.size(), 3u);  // the changed one once: the index's older document made room for it
  CEstraierDb reader;
  ASSERT_TRUE(reader.OpenReader(index.c_str()));
  CMessageIndexer indexer(reader, true, DocumentFormat::kRaw);
  EXPECT_EQ(reader.StoredSourceStamp(kB.c_str()), indexer.Stamp(Message("two", "changed")));
  reader.Close();

  // New mail after the merge starts a new recent database; a merge with nothing to merge does nothing.
  EXPECT_EQ(writer.Write(Batch(2, {{kFolder + ":0004.eml", Message("four", "delta")}}, true)).stored, 1);
  EXPECT_EQ(writer.Write(merge).merged, 1);
  EXPECT_EQ(writer.Write(merge).merged, 0);
}

}  // namespace
