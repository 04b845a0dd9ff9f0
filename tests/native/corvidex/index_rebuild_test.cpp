// Making the index anew: the documents copied as they are into a database beside the index, against the stand-in
// full-text library (libestraier.so of this build), and the folders of a rebuild at every point where a process
// may die.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "index/estraier_db.h"
#include "index/index_rebuild.h"

namespace {
namespace fs = std::filesystem;

class IndexRebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvidex-rebuild-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    folders = RebuildFoldersOf(dir + "/index");
  }
  void TearDown() override { fs::remove_all(dir); }

  bool NeedsLibrary() {
    if (fs::exists(MAILINDEX_BIN_DIR "/libestraier.so")) return true;
    ADD_FAILURE() << "stand-in library not built";
    return false;
  }

  // Every document of the database at path: its URI to its draft without "@id".
  std::map<std::string, std::string> Documents(const std::string& path) {
    std::map<std::string, std::string> documents;
    CEstraierDb db;
    EXPECT_TRUE(db.OpenReader(path.c_str()));
    EXPECT_TRUE(db.BeginIteration());
    for (int id = db.NextDocumentId(); id > 0; id = db.NextDocumentId()) {
      const std::string draft = db.DocumentDraft(id);
      const std::size_t uri = draft.find("@uri=");
      documents[draft.substr(uri, draft.find('\n', uri) - uri)] = draft;
    }
    return documents;
  }

  std::string dir;
  RebuildFolders folders;
};

const char kDecodedMessage[] =
    "Subject: =?ISO-2022-JP?B?GyRCMnFEajxpGyhC?=\r\n"
    "From: taro@example.jp\r\n"
    "Date: Sun, 09 Aug 2009 10:00:00 +0900\r\n"
    "Content-Type: multipart/mixed; boundary=b\r\n"
    "\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nthe body\r\n"
    "--b\r\nContent-Type: application/pdf; name=minutes.pdf\r\n\r\n%PDF\r\n--b--\r\n";

TEST_F(IndexRebuild, CopiesEverySoundDocumentAsItIsAndTakesTheIndexsPlace) {
  if (!NeedsLibrary()) return;
  {
    CEstraierDb db;
    ASSERT_TRUE(db.Open(folders.index.c_str()));
    // Attributes of every kind, a source stamp, texts and hidden texts (the subject, an attachment's name).
    ASSERT_EQ(db.PutDecodedMessage("Inbox\\1.eml", kDecodedMessage, "mime1:0123"), CEstraierDb::PutResult::kStored);
    for (int i = 2; i <= 40; ++i) {
      const std::string path = "Inbox\\" + std::to_string(i) + ".eml";
      const std::string text = "Subject: s" + std::to_string(i) + "\r\n\r\nbody " + std::to_string(i);
      ASSERT_EQ(db.PutMessage(path.c_str(), text.c_str()), CEstraierDb::PutResult::kStored);
    }
    db.RemoveMessage("Inbox\\7.eml");  // ids with gaps
    ASSERT_TRUE(db.Close());
  }
  const std::map<std::string, std::string> before = Documents(folders.index);
  ASSERT_EQ(before.size(), 39u);
  ASSERT_NE(before.begin()->second.find("\t"), std::string::npos);  // the hidden texts are copied too

  CEstraierDb source;
  ASSERT_TRUE(source.OpenReader(folders.index.c_str()));
  unsigned asked = 0;
  const CopyOutcome copy = CopyIntoRebuiltIndex(source, folders, [&](unsigned copied, std::size_t draftBytes) {
    EXPECT_EQ(copied, ++asked);
    EXPECT_GT(draftBytes, 0u);
    return true;
  });
  EXPECT_EQ(copy.result, CopyOutcome::Result::kComplete);
  EXPECT_EQ(copy.copied, 39u);
  EXPECT_EQ(copy.unsound, 0u);
  EXPECT_FALSE(fs::exists(folders.rebuilding));
  // The index is untouched until the swap; the copy holds the same documents.
  EXPECT_EQ(Documents(folders.rebuilt), before);
  ASSERT_TRUE(source.Close());

  ASSERT_TRUE(SwapInRebuiltIndex(folders));
  EXPECT_EQ(Documents(folders.index), before);
  EXPECT_FALSE(fs::exists(folders.rebuilt));
  EXPECT_FALSE(fs::exists(folders.old));
  CEstraierDb reopened;
  ASSERT_TRUE(reopened.Open(folders.index.c_str()));
  EXPECT_EQ(reopened.GetDocNum(), 39);
  // Stamps came along, so a re-index still skips what is unchanged.
  EXPECT_EQ(reopened.StoredSourceStamp("Inbox\\1.eml"), "mime1:0123");
}

TEST_F(IndexRebuild, AStoppedCopyLeavesNothingBesideTheIndex) {
  if (!NeedsLibrary()) return;
  {
    CEstraierDb db;
    ASSERT_TRUE(db.Open(folders.index.c_str()));
    for (int i = 1; i <= 5; ++i) {
      const std::string path = std::to_string(i) + ".eml";
      ASSERT_EQ(db.PutMessage(path.c_str(), "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kStored);
    }
    ASSERT_TRUE(db.Close());
  }
  // A leftover of a dead rebuild is replaced, not added to.
  fs::create_directories(folders.rebuilding);
  std::ofstream(folders.rebuilding + "/junk") << "x";
  CEstraierDb source;
  ASSERT_TRUE(source.OpenReader(folders.index.c_str()));
  const CopyOutcome copy =
      CopyIntoRebuiltIndex(source, folders, [](unsigned copied, std::size_t) { return copied < 2; });
  EXPECT_EQ(copy.result, CopyOutcome::Result::kStopped);
  EXPECT_EQ(copy.copied, 2u);
  EXPECT_FALSE(fs::exists(folders.rebuilding));
  EXPECT_FALSE(fs::exists(folders.rebuilt));
  EXPECT_EQ(source.GetDocNum(), 5);  // the source stays open and whole
}

// A put that met a full volume leaves its URI stuck after the repair: no put of it succeeds again in that index.
// The copy leaves the stuck id behind, and the new index stores the message.
TEST_F(IndexRebuild, LeavesAStuckUriBehindAndTheNewIndexStoresItsMessage) {
  if (!NeedsLibrary()) return;
  // The stand-in library takes the folder that holds the database for a volume of 2 MiB.
  const std::string volume = dir + "/volume";
  fs::create_directories(volume);
  const RebuildFolders onVolume = RebuildFoldersOf(volume + "/index");
  const std::string big = "Subject: big\r\n\r\n" + std::string(1200 * 1024, 'x');
  std::string stuck;
  {
    setenv("ESTRAIER_STANDIN_VOLUME_BYTES", "2097152", 1);
    CEstraierDb db;
    const bool opened = db.Open(onVolume.index.c_str());
    unsetenv("ESTRAIER_STANDIN_VOLUME_BYTES");
    ASSERT_TRUE(opened);
    for (int i = 1; i <= 3; ++i) {
      const std::string path = "small" + std::to_string(i);
      ASSERT_EQ(db.PutMessage(path.c_str(), "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kStored);
    }
    ASSERT_TRUE(db.Flush());
    for (int i = 1; i <= 5 && stuck.empty(); ++i) {
      const std::string path = "big" + std::to_string(i);
      if (db.PutMessage(path.c_str(), big.c_str()) == CEstraierDb::PutResult::kFailed) stuck = path;
    }
    ASSERT_FALSE(stuck.empty());
    EXPECT_FALSE(db.Close());
  }
  CEstraierDb db;
  ASSERT_TRUE(db.Repair(onVolume.index.c_str()));
  ASSERT_TRUE(db.Open(onVolume.index.c_str()));
  EXPECT_TRUE(db.IsUriStuck(stuck.c_str()));
  EXPECT_FALSE(db.IsUriStuck("small1"));
  EXPECT_FALSE(db.IsUriStuck("never put"));
  EXPECT_EQ(db.PutMessage(stuck.c_str(), "Subject: s\r\n\r\nagain"), CEstraierDb::PutResult::kFailed);
  EXPECT_FALSE(db.IsFatal());
  ASSERT_TRUE(db.Close());

  ASSERT_TRUE(db.OpenReader(onVolume.index.c_str()));
  const CopyOutcome copy = CopyIntoRebuiltIndex(db, onVolume, [](unsigned, std::size_t) { return true; });
  EXPECT_EQ(copy.result, CopyOutcome::Result::kComplete);
  EXPECT_EQ(copy.unsound, 1u);
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(SwapInRebuiltIndex(onVolume));
  const std::map<std::string, std::string> rebuilt = Documents(onVolume.index);
  EXPECT_EQ(rebuilt.size(), copy.copied);
  EXPECT_TRUE(rebuilt.count("@uri=cvdx:small3"));
  ASSERT_TRUE(db.Open(onVolume.index.c_str()));
  EXPECT_FALSE(db.IsUriStuck(stuck.c_str()));
  EXPECT_EQ(db.PutMessage(stuck.c_str(), "Subject: s\r\n\r\nagain"), CEstraierDb::PutResult::kStored);
}

// The folders that a process dying at each point of a rebuild leaves, and what the next job makes of them: before
// its open (RestoreIndexFolder) and once it holds the index (RemoveRebuildLeftovers, then the swap when a complete
// rebuilt index waits).
TEST_F(IndexRebuild, EachInterruptedStepIsCompletedOrUndone) {
  struct Case {
    const char* what;
    std::set<std::string> present;  // of "index", "rebuilding", "rebuilt", "old"
    std::string indexHolds;         // which folder's marker the index holds at the end
  };
  const Case cases[] = {
      {"nothing was left", {"index"}, "index"},
      {"died while copying", {"index", "rebuilding"}, "index"},
      {"died after the copy was complete", {"index", "rebuilt"}, "rebuilt"},
      {"died between the two renames", {"old", "rebuilt"}, "rebuilt"},
      {"died before the old index was removed", {"index", "old"}, "index"},
      {"died after the old index was renamed, nothing else", {"old"}, "old"},
  };
  const std::map<std::string, std::string> paths{
      {"index", folders.index}, {"rebuilding", folders.rebuilding}, {"rebuilt", folders.rebuilt}, {"old", folders.old}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, path] : paths) fs::remove_all(path);
    for (const std::string& name : c.present) {
      fs::create_directories(paths.at(name));
      std::ofstream(paths.at(name) + "/marker") << name;
    }
    RestoreIndexFolder(folders);
    ASSERT_TRUE(fs::exists(folders.index));
    if (RemoveRebuildLeftovers(folders)) {
      EXPECT_TRUE(SwapInRebuiltIndex(folders));
    }
    std::ifstream marker(folders.index + "/marker");
    std::string holds;
    marker >> holds;
    EXPECT_EQ(holds, c.indexHolds);
    for (const std::string& leftover : {folders.rebuilding, folders.rebuilt, folders.old}) {
      EXPECT_FALSE(fs::exists(leftover)) << leftover;
    }
  }
}

TEST_F(IndexRebuild, FoldersLieBesideTheIndex) {
  const RebuildFolders named = RebuildFoldersOf("C:\\Edmax\\cascket\\");
  EXPECT_EQ(named.index, "C:\\Edmax\\cascket\\");
  EXPECT_EQ(named.rebuilding, "C:\\Edmax\\cascket.rebuilding");
  EXPECT_EQ(named.rebuilt, "C:\\Edmax\\cascket.rebuilt");
  EXPECT_EQ(named.old, "C:\\Edmax\\cascket.old");
}

}  // namespace
