// The census of an index left unclean: what each state that the real full-text library left after a full disk
// comes to (a fake index of URIs, ids and documents), and the census of a sound index and of one with a stuck URI
// against the stand-in library of this build; the mark beside the index.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "index/estraier_db.h"
#include "index/index_census.h"
#include "index/index_files.h"

namespace {
namespace fs = std::filesystem;

// What the census reads: the library's count, the URI list in byte order with the id each maps to, and the
// documents' own URIs by id.
struct FakeIndex {
  int docNum = 0;
  std::map<std::string, int> uriToId;
  std::map<int, std::string> documents;
  int failAfter = -1;  // the walk fails after that many URIs

  std::map<std::string, int>::const_iterator at;
  int given = 0;
  bool BeginIteration() {
    at = uriToId.begin();
    given = 0;
    return true;
  }
  int NextDocumentId() {
    if (given == failAfter) return -1;
    if (at == uriToId.end()) return 0;
    ++given;
    return (at++)->second;
  }
  std::string UriOfDocument(int id) {
    const auto found = documents.find(id);
    return found == documents.end() ? std::string() : found->second;
  }
  int IdOfUri(const char* uri) {
    const auto found = uriToId.find(uri);
    return found == uriToId.end() ? 0 : found->second;
  }
  int GetDocNum() const { return docNum; }
  int ErrorCode() const { return 4; }
};

FakeIndex Sound(int documents) {
  FakeIndex index;
  for (int id = 1; id <= documents; ++id) {
    const std::string uri = "cvdx:m" + std::to_string(id);
    index.uriToId[uri] = id;
    index.documents[id] = uri;
  }
  index.docNum = documents;
  return index;
}

IndexCensus Take(FakeIndex& index) {
  unsigned ticks = 0;
  IndexCensus census = TakeIndexCensus(index, [&] { ++ticks; });
  EXPECT_EQ(ticks, census.uris);
  return census;
}

TEST(IndexCensus, TellsEachStateThatAFullDiskLeftFromASoundIndex) {
  struct Case {
    const char* state;
    FakeIndex index;
    IndexCensus expected;
    bool sound;
  };
  // Records that no URI leads to any more: the library counts them (944 against 400 after one repair).
  FakeIndex orphans = Sound(4);
  orphans.docNum = 6;
  orphans.documents[5] = "cvdx:m5";
  orphans.documents[6] = "cvdx:m6";
  // The URI whose write the full disk cut short maps to an id without a document.
  FakeIndex stuck = Sound(4);
  stuck.uriToId["cvdx:m5"] = 5;
  // After the repair the library gave that id to the next message put: two URIs lead to one document.
  FakeIndex shared = Sound(4);
  shared.uriToId["cvdx:m0"] = 3;
  shared.docNum = 4;
  // A document whose own URI maps elsewhere (its URI was put again under a new id, the old record kept).
  FakeIndex misplaced = Sound(4);
  misplaced.uriToId["cvdx:m9"] = 2;
  misplaced.uriToId["cvdx:m2"] = 7;
  misplaced.documents[7] = "cvdx:m2";
  misplaced.docNum = 5;
  FakeIndex failing = Sound(4);
  failing.failAfter = 2;

  const std::vector<Case> cases = {
      {"sound", Sound(4), {4, 4, 4, 0, 0, 0, false, 0}, true},
      {"empty", Sound(0), {0, 0, 0, 0, 0, 0, false, 0}, true},
      {"records without a URI", orphans, {6, 4, 4, 0, 0, 0, false, 0}, false},
      {"a URI without a document", stuck, {4, 5, 4, 1, 0, 0, false, 0}, false},
      {"two URIs, one document", shared, {4, 5, 4, 0, 0, 1, false, 0}, false},
      {"a URI leading to another's document", misplaced, {5, 5, 4, 0, 1, 0, false, 0}, false},
      {"a walk that fails", failing, {4, 2, 2, 0, 0, 0, true, 4}, false},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.state);
    const IndexCensus census = Take(c.index);
    EXPECT_EQ(census.counted, c.expected.counted);
    EXPECT_EQ(census.uris, c.expected.uris);
    EXPECT_EQ(census.readBack, c.expected.readBack);
    EXPECT_EQ(census.withoutDocument, c.expected.withoutDocument);
    EXPECT_EQ(census.misplaced, c.expected.misplaced);
    EXPECT_EQ(census.twice, c.expected.twice);
    EXPECT_EQ(census.walkFailed, c.expected.walkFailed);
    EXPECT_EQ(census.errorCode, c.expected.errorCode);
    EXPECT_EQ(census.Sound(), c.sound);
  }
}

TEST(IndexCensus, DescribesWhatItFoundInOneLine) {
  FakeIndex stuck = Sound(2);
  stuck.uriToId["cvdx:m3"] = 3;
  stuck.docNum = 3;
  EXPECT_EQ(DescribeIndexCensus(Take(stuck)),
            "3 documents counted by the library, 2 read back by their URIs, 1 URIs without a document");
}

class IndexCensusOnLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvidex-census-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(IndexCensusOnLibrary, ASoundIndexReadsBackAsTheLibraryCountsIt) {
  ASSERT_TRUE(fs::exists(MAILINDEX_BIN_DIR "/libestraier.so")) << "stand-in library not built";
  const std::string path = dir + "/index";
  CEstraierDb db;
  ASSERT_TRUE(db.Open(path.c_str()));
  for (int i = 1; i <= 30; ++i) {
    const std::string message = "Inbox:" + std::to_string(i);
    ASSERT_EQ(db.PutMessage(message.c_str(), "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kStored);
  }
  // Replaced and removed documents leave ids behind that no URI leads to.
  ASSERT_EQ(db.PutMessage("Inbox:4", "Subject: s\r\n\r\nanother body"), CEstraierDb::PutResult::kStored);
  db.RemoveMessage("Inbox:9");
  const IndexCensus census = TakeIndexCensus(db, [] {});
  EXPECT_TRUE(census.Sound()) << DescribeIndexCensus(census);
  EXPECT_EQ(census.readBack, 29u);
}

// The stand-in leaves a URI stuck as the real library does when a put meets a full volume.
TEST_F(IndexCensusOnLibrary, FindsTheUriAFullVolumeLeftWithoutItsDocument) {
  ASSERT_TRUE(fs::exists(MAILINDEX_BIN_DIR "/libestraier.so")) << "stand-in library not built";
  fs::create_directories(dir + "/volume");
  const std::string path = dir + "/volume/index";
  const std::string big = "Subject: big\r\n\r\n" + std::string(1200 * 1024, 'x');
  std::string stuck;
  {
    // The stand-in library takes the folder that holds the database for a volume of 2 MiB.
    setenv("ESTRAIER_STANDIN_VOLUME_BYTES", "2097152", 1);
    CEstraierDb db;
    const bool opened = db.Open(path.c_str());
    unsetenv("ESTRAIER_STANDIN_VOLUME_BYTES");
    ASSERT_TRUE(opened);
    ASSERT_EQ(db.PutMessage("small", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kStored);
    ASSERT_TRUE(db.Flush());
    for (int i = 1; i <= 5 && stuck.empty(); ++i) {
      const std::string message = "big" + std::to_string(i);
      if (db.PutMessage(message.c_str(), big.c_str()) == CEstraierDb::PutResult::kFailed) stuck = message;
    }
    ASSERT_FALSE(stuck.empty());
    db.Close();
  }
  CEstraierDb db;
  ASSERT_TRUE(db.Repair(path.c_str()));
  ASSERT_TRUE(db.Open(path.c_str()));
  EXPECT_TRUE(db.IsUriStuck(stuck.c_str()));
  EXPECT_FALSE(db.IsUriStuck("small"));
  db.RemoveMessage(stuck.c_str());  // nothing to remove: no document holds the URI
  const IndexCensus census = TakeIndexCensus(db, [] {});
  EXPECT_FALSE(census.Sound());
  EXPECT_EQ(census.withoutDocument, 1u);
  EXPECT_EQ(census.readBack, 1u);
  EXPECT_EQ(census.counted, 1);  // the removal of the stuck URI's id did not lower the count
}

TEST(UncleanMark, LiesBesideTheIndexAndStaysWhenAnotherWriterLeftIt) {
  EXPECT_EQ(UncleanMarkOf("C:\\mail\\cascket\\"), "C:\\mail\\cascket.unclean");
  EXPECT_EQ(UncleanMarkOf("/tmp/x/index"), "/tmp/x/index.unclean");

  char pattern[] = "/tmp/corvidex-mark-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string index = std::string(pattern) + "/index";
  const std::string mark = UncleanMarkOf(index);
  {
    CUncleanWriteMark write(index);
    EXPECT_TRUE(FileExists(mark));  // while it writes
    write.Clean();
  }
  EXPECT_FALSE(FileExists(mark));
  {
    CUncleanWriteMark write(index);  // writes that end without a clean close
  }
  EXPECT_TRUE(FileExists(mark));
  {
    CUncleanWriteMark write(index);  // the mark was there before: the next job's census is still due
    write.Clean();
  }
  EXPECT_TRUE(FileExists(mark));
  fs::remove_all(pattern);
}

}  // namespace
