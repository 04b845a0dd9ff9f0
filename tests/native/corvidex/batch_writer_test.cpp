// The quiet updates' writer against the stand-in full-text library (libestraier.so of this build): what it stores
// in the recent-mail database, skips as current in the index and removes from both, that it holds a database as a
// writer only for what changes it, and the merge of the recent database into the index.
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

  static UpdateBatch Store(unsigned pass, std::vector<QueuedMessage> messages, bool background = false) {
    UpdateBatch batch;
    batch.pass = pass;
    batch.folderUtf8 = kFolder;
    batch.messages = std::move(messages);
    batch.background = background;
    return batch;
  }

  static UpdateBatch Paths(unsigned pass, UpdateBatch::Kind kind, std::vector<std::string> paths) {
    UpdateBatch batch;
    batch.kind = kind;
    batch.pass = pass;
    batch.folderUtf8 = kFolder;
    batch.paths = std::move(paths);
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

TEST_F(BatchWriter, NewMailGoesToTheRecentDatabaseAndIsSearchableAsSoonAsItIsStored) {
  ASSERT_TRUE(recentDb.IsLoaded());
  IndexAsAJob({{kA, Message("one", "alpha")}});
  CBatchWriter writer = MakeWriter();
  CBatchWriter::Outcome outcome = writer.Write(Store(1, {{kB, Message("two", "beta")}}));
  EXPECT_EQ(outcome.stored, 1);
  std::vector<std::string> uris;
  // Let go and flushed: a search finds it; the large index is only read, and shared with searches meanwhile.
  EXPECT_EQ(OpenCodeElsewhere(recent, ESTDBREADER | ESTDBLCKNB), 0);
  EXPECT_EQ(OpenCodeElsewhere(index, ESTDBREADER | ESTDBLCKNB), 0);

  // A store that another follows keeps the recent database for it, within the hold limit.
  outcome = writer.Write(Store(1, {{kC, Message("three", "gamma")}}), true);
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_FALSE(outcome.releasedForReaders);
  EXPECT_EQ(OpenCodeElsewhere(recent, ESTDBREADER | ESTDBLCKNB), kEstErrorLock);
  outcome = writer.Write(Store(1, {{kA, Message("one", "alpha")}}));  // current in the index: nothing stored
  EXPECT_EQ(outcome.stored, 0);
  EXPECT_EQ(OpenCodeElsewhere(recent, ESTDBREADER | ESTDBLCKNB), 0);
  EXPECT_EQ(writer.RecentDocuments(), 2);
  EXPECT_TRUE(writer.Close());
  EXPECT_FALSE(writer.IsOpen());
  ASSERT_TRUE(ReadUris(recent, uris));
  EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + kB, "cvdx:" + kC}));
  ASSERT_TRUE(ReadUris(index, uris));
  EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + kA}));  // the large index is never written with new mail
}

TEST_F(BatchWriter, ASweepComparesTextsAsAReaderAndStoresOnlyTheChangedOnes) {
  IndexAsAJob({{kA, Message("one", "alpha")}, {kB, Message("two", "beta")}});
  CBatchWriter writer = MakeWriter();
  writer.Write(Store(1, {{kB, Message("two", "newer")}}));
  // Unchanged, wherever the current document lies: nothing is written, and searches share both databases.
  CBatchWriter::Outcome outcome =
      writer.Write(Store(2, {{kA, Message("one", "alpha")}, {kB, Message("two", "newer")}}, true), true);
  EXPECT_EQ(outcome.stored, 0);
  EXPECT_EQ(OpenCodeElsewhere(recent, ESTDBREADER | ESTDBLCKNB), 0);
  EXPECT_EQ(OpenCodeElsewhere(index, ESTDBREADER | ESTDBLCKNB), 0);
  EXPECT_TRUE(writer.IsOpen());  // as readers, until the caller closes them
  // The index's older text of a message that the recent database holds newer does not count as changed.
  outcome = writer.Write(Store(2, {{kB, Message("two", "beta")}, {kA, Message("one", "changed")}}, true));
  EXPECT_EQ(outcome.stored, 2);  // both differ from their current documents
  outcome = writer.Write(Store(2, {{kA, Message("one", "changed")}}, true));
  EXPECT_EQ(outcome.stored, 0);
  writer.Close();
  CEstraierDb reader;
  ASSERT_TRUE(reader.OpenReader(recent.c_str()));
  CMessageIndexer indexer(reader, true, DocumentFormat::kRaw);
  EXPECT_EQ(reader.StoredSourceStamp(kA.c_str()), indexer.Stamp(Message("one", "changed")));
}

TEST_F(BatchWriter, GoneMessagesLeaveBothDatabasesWithoutATextRead) {
  const std::string sub = kFolder + "\\sub:0001.eml", sibling = kFolder + "2:0001.eml";
  CBatchWriter writer = MakeWriter();
  const auto kind = UpdateBatch::Kind::kRemoveAbsent;
  const auto InClientCodePage = [](UpdateBatch batch) {
    batch.clientPaths = true;
    return batch;
  };
  const auto StoredSince = [](UpdateBatch batch, std::vector<std::string> paths) {
    batch.storedSince = std::move(paths);
    return batch;
  };
  struct Case {
    const char* name;
    UpdateBatch batch;
    std::vector<std::string> recentLeft;  // the recent database's documents of the folder afterwards
  };
  const std::vector<std::string> siblingOnly = {"cvdx:" + sibling};
  const Case cases[] = {
      // A visit saw every message of the folder: what its own documents hold beyond them goes.
      {"absent from a whole listing", Paths(2, kind, {kA}), siblingOnly},
      // The same listing as the client gave it, converted by the writer (the test's conversion keeps ASCII).
      {"absent from a whole listing in the client's code page", InClientCodePage(Paths(2, kind, {kA})), siblingOnly},
      // A listing compared with the last one named what is gone.
      {"named gone", Paths(2, UpdateBatch::Kind::kRemoveGone, {kB, kC, kFolder + ":0009.eml"}), siblingOnly},
      // New mail stored after the listing was taken, ahead of the removal in the writer, is not gone.
      {"stored after the listing", StoredSince(Paths(2, kind, {kA}), {kC}), {"cvdx:" + kC, "cvdx:" + sibling}},
  };
  for (const Case& c : cases) {
    writer.Close();
    fs::remove_all(dir);
    fs::create_directories(dir);
    IndexAsAJob({{kA, Message("kept", "alpha")}, {kB, Message("gone", "beta")}, {sub, Message("sub", "gamma")}});
    writer.Write(Store(1, {{kC, Message("gone too", "delta")}, {sibling, Message("sibling", "epsilon")}}));
    const CBatchWriter::Outcome outcome = writer.Write(c.batch);
    writer.Close();
    EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kNone) << c.name;
    EXPECT_EQ(outcome.removed, static_cast<int>(3 - c.recentLeft.size())) << c.name;
    std::vector<std::string> uris;
    ASSERT_TRUE(ReadUris(index, uris));
    EXPECT_EQ(uris, (std::vector<std::string>{"cvdx:" + kA, "cvdx:" + sub})) << c.name;
    ASSERT_TRUE(ReadUris(recent, uris));
    EXPECT_EQ(uris, c.recentLeft) << c.name;
  }
}

TEST_F(BatchWriter, ALookupTellsWhichMessagesHaveNoDocumentInEither) {
  IndexAsAJob({{kA, Message("one", "alpha")}});
  CBatchWriter writer = MakeWriter();
  writer.Write(Store(1, {{kB, Message("two", "beta")}}));
  // A path that could not be converted keeps its place.
  const CBatchWriter::Outcome outcome = writer.Write(Paths(2, UpdateBatch::Kind::kLookup, {kC, kA, "", kB}));
  EXPECT_EQ(outcome.unstamped, (std::vector<int>{0, 2}));
  EXPECT_EQ(OpenCodeElsewhere(recent, ESTDBREADER | ESTDBLCKNB), 0);  // only read
}

TEST_F(BatchWriter, ABusyDatabaseFailsTheWorkWhoseLaterBatchesAreDropped) {
  HelperProcess holder;  // another program's writer
  const std::string ready = dir + "/holder-ready", release = dir + "/holder-release";
  ASSERT_TRUE(holder.Start({recent, "open", std::to_string(ESTDBWRITER | ESTDBCREAT), ready, release}));
  ASSERT_TRUE(WaitForFile(ready));
  CBatchWriter writer = MakeWriter();
  const CBatchWriter::Outcome outcome = writer.Write(Store(1, {{kA, Message("a", "b")}}));
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kBusy);
  EXPECT_FALSE(writer.IsOpen());
  std::fclose(std::fopen(release.c_str(), "wb"));
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(writer.Write(Store(1, {{kB, Message("c", "d")}})).stored, 0);
  // The work done again stores.
  EXPECT_EQ(writer.Write(Store(2, {{kB, Message("c", "d")}})).stored, 1);
}

// A reader of attached files whose caller stops it while it reads the file named "stop.pdf", as the writer's
// reader is when the plug-in unloads: that file and every later one get no text.
class StoppedWhileReading : public IExternalAttachmentReader {
 public:
  AttachmentText Read(std::string_view, std::string_view fileName, std::string_view) override {
    ++reads;
    if (fileName == "stop.pdf") stopped = true;
    if (stopped) return {AttachmentOutcome::kFailed, AttachmentKind::kUnknown, "", "cancelled (reader killed)"};
    return {AttachmentOutcome::kText, AttachmentKind::kUnknown, "invoice text", ""};
  }
  bool Stopped() const override { return stopped; }
  bool stopped = false;
  int reads = 0;
};

std::string MessageWithFile(const std::string& subject, const std::string& fileName) {
  return "From: taro@example.jp\r\nSubject: " + subject +
         "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
         "--b\r\nContent-Type: text/plain\r\n\r\nsee the file\r\n"
         "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"" +
         fileName + "\"\r\n\r\n%PDF-1.4\r\n--b--\r\n";
}

TEST_F(BatchWriter, AStopWhileAFileIsReadLeavesThatMessageAndTheRestOfTheBatchWithoutDocuments) {
  StoppedWhileReading reader;
  CBatchWriter writer(recentDb, indexDb, index, true, DocumentFormat::kDecodedWithFiles, [](std::string_view raw) {
    text.assign(raw);
    return text.c_str();
  });
  writer.SetExternalReader(&reader);
  const CBatchWriter::Outcome outcome = writer.Write(Store(1, {{kA, MessageWithFile("one", "a.pdf")},
                                                               {kB, MessageWithFile("two", "stop.pdf")},
                                                               {kC, MessageWithFile("three", "c.pdf")}}));
  // The stopped message's document, stamped as made from its text but without its file's, is not kept: the next
  // writer finds the message new. The batch ends as a stop during a wait for readers ends it.
  EXPECT_EQ(outcome.fault, CBatchWriter::Fault::kBusy);
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_EQ(reader.reads, 2);  // nothing of the message after it is read
  writer.Close();
  std::vector<std::string> uris;
  ASSERT_TRUE(ReadUris(recent, uris));
  EXPECT_EQ(uris, std::vector<std::string>{"cvdx:" + kA});
}

TEST_F(BatchWriter, AMergeMovesRecentMailIntoTheIndexAndRemovesTheRecentDatabase) {
  IndexAsAJob({{kA, Message("one", "alpha")}, {kB, Message("two", "beta")}});
  CBatchWriter writer = MakeWriter();
  writer.Write(Store(1, {{kB, Message("two", "changed")}, {kC, Message("three", "gamma")}}));
  ASSERT_EQ(writer.RecentDocuments(), 2);

  UpdateBatch merge;
  merge.kind = UpdateBatch::Kind::kMerge;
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
  EXPECT_EQ(writer.Write(Store(2, {{kFolder + ":0004.eml", Message("four", "delta")}})).stored, 1);
  EXPECT_EQ(writer.Write(merge).merged, 1);
  EXPECT_EQ(writer.Write(merge).merged, 0);
}

}  // namespace
