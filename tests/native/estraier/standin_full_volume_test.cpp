// The stand-in's full volume beyond the behaviour table: the pretend volume of ESTRAIER_STANDIN_VOLUME_BYTES, and
// how a stuck URI lives on in its storage (the reserve file, the count, ids, iteration, compaction).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"
#include "standin_test_support.h"

namespace fs = std::filesystem;

namespace {

using namespace standin_test;

uint64_t FolderBytes(const std::string& folder) {
  uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

std::string Filler(int seed) {
  std::string text;
  for (int i = 0; text.size() < 4000; ++i) text += "w" + std::to_string(seed * 7919 + i * 104729 % 99991) + " ";
  return text;
}

// Puts mail-sized documents "<prefix><n>" until a put fails; returns the URI of the one that failed (empty when
// none did). stored counts those that succeeded.
std::string PutUntilAPutFails(ESTDB* db, const std::string& prefix, int& stored) {
  stored = 0;
  for (int i = 1; i <= 20000; ++i) {
    const std::string uri = prefix + std::to_string(i);
    if (!Put(db, uri, Filler(i))) return uri;
    ++stored;
  }
  return {};
}

// A database in a pretend volume of bound bytes whose writer met the full volume at a put and was repaired;
// returns the URI that the failed put left stuck.
std::string FillAndRepair(const std::string& path, const char* bound) {
  EnvironmentVariable volume("ESTRAIER_STANDIN_VOLUME_BYTES", bound);
  std::string stuck;
  {
    DbPtr db = Open(path);
    if (!db || !Put(db.get(), "cvdx:kept", "flushed before the disk filled") || !est_db_flush(db.get(), -1)) return {};
    int stored = 0;
    stuck = PutUntilAPutFails(db.get(), "cvdx:fill:", stored);
    if (est_db_error(db.get()) != 4) return {};
  }
  int ecode = -1;
  if (!est_db_repair(path.c_str(), 0, &ecode)) return {};
  return stuck;
}

TEST(EstraierStandinFullVolume, ThePretendVolumeBoundsEveryFileBelowTheDatabasesFolder) {
  ScratchFolder scratch("pretend");
  const std::string path = scratch.path() + "/index";
  {
    std::ofstream other(scratch.path() + "/other", std::ios::binary);
    other << std::string(1 << 20, 'o');  // not the database's, but on its volume
  }
  EnvironmentVariable volume("ESTRAIER_STANDIN_VOLUME_BYTES", "3145728");
  DbPtr db = Open(path);
  ASSERT_TRUE(db);
  int stored = 0;
  const std::string failed = PutUntilAPutFails(db.get(), "cvdx:", stored);
  ASSERT_FALSE(failed.empty());
  EXPECT_GT(stored, 50);
  EXPECT_LT(stored, 1000);  // about 2 MiB of documents
  EXPECT_EQ(est_db_error(db.get()), 4);
  // What fitted was written; nothing beyond the bound.
  EXPECT_EQ(FolderBytes(scratch.path()), 3145728u);
}

TEST(EstraierStandinFullVolume, AStuckUriIsKeptInTheReserveAndItsRemovalsInTheLog) {
  ScratchFolder scratch("stuck");
  const std::string path = scratch.path() + "/index";
  const std::string stuck = FillAndRepair(path, "2097152");
  ASSERT_FALSE(stuck.empty());
  std::ifstream reserve(path + "/standin.reserve", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(reserve)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 64u * 1024);
  DbPtr db = Open(path, ESTDBWRITER);
  ASSERT_TRUE(db);
  const int stuckId = est_db_uri_to_id(db.get(), stuck.c_str());
  EXPECT_NE(bytes.find("\nstuck " + std::to_string(stuckId) + " " + stuck + "\n"), std::string::npos);
  const int count = est_db_doc_num(db.get());
  // Ids are never given twice, not even the stuck one's.
  ASSERT_TRUE(Put(db.get(), "cvdx:new", "new"));
  EXPECT_GT(est_db_uri_to_id(db.get(), "cvdx:new"), stuckId);
  // Iteration goes over the URIs, the stuck one's included.
  bool iterated = false;
  est_db_iter_init(db.get(), nullptr);
  for (int id; (id = est_db_iter_next(db.get())) > 0;) iterated = iterated || id == stuckId;
  EXPECT_TRUE(iterated);
  // Each removal of the stuck id counts one document fewer, for good: across a close and a compaction.
  EXPECT_TRUE(est_db_out_doc(db.get(), stuckId, ESTODCLEAN));
  EXPECT_TRUE(est_db_out_doc(db.get(), stuckId, ESTODCLEAN));
  EXPECT_EQ(est_db_doc_num(db.get()), count + 1 - 2);
  db.reset();
  db = Open(path, ESTDBWRITER);
  ASSERT_TRUE(db);
  EXPECT_EQ(est_db_doc_num(db.get()), count - 1);
  EXPECT_TRUE(est_db_optimize(db.get(), 0));
  db.reset();
  db = Open(path, ESTDBREADER);
  ASSERT_TRUE(db);
  EXPECT_EQ(est_db_doc_num(db.get()), count - 1);
  EXPECT_EQ(est_db_uri_to_id(db.get(), stuck.c_str()), stuckId);
}

TEST(EstraierStandinFullVolume, AReplacingPutThatFindsTheVolumeFullLeavesNeitherDocument) {
  ScratchFolder scratch("replacing");
  const std::string path = scratch.path() + "/index";
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(Put(db.get(), "cvdx:old", "the old one"));
  }
  const auto size = FolderBytes(scratch.path());
  {
    // Room for about one more MiB: the put that writes the first MiB of records fails.
    EnvironmentVariable volume("ESTRAIER_STANDIN_VOLUME_BYTES", std::to_string(size + (1 << 20) - 4096).c_str());
    DbPtr db = Open(path, ESTDBWRITER);
    ASSERT_TRUE(db);
    const std::string big(2 << 20, 'x');
    EXPECT_FALSE(Put(db.get(), "cvdx:old", big));
    EXPECT_EQ(est_db_error(db.get()), 4);
  }
  int ecode = -1;
  ASSERT_TRUE(est_db_repair(path.c_str(), 0, &ecode));
  DbPtr db = Open(path, ESTDBREADER);
  ASSERT_TRUE(db);
  const int id = est_db_uri_to_id(db.get(), "cvdx:old");
  EXPECT_GT(id, 1);
  EXPECT_EQ(Attribute(db.get(), id, "@uri"), "(null)");
  EXPECT_EQ(Attribute(db.get(), 1, "@uri"), "(null)");
  EXPECT_EQ(est_db_doc_num(db.get()), 0);
}

TEST(EstraierStandinFullVolume, ACreationWithoutRoomLeavesNothingAndAnOlderDatabaseGetsAReserve) {
  ScratchFolder scratch("creation");
  const std::string path = scratch.path() + "/index";
  {
    EnvironmentVariable volume("ESTRAIER_STANDIN_VOLUME_BYTES", "32768");
    int ecode = -1;
    EXPECT_FALSE(Open(path, kCreatingWriter, &ecode));
    EXPECT_EQ(ecode, 4);
    EXPECT_FALSE(fs::exists(path));
  }
  {
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
  }
  // As a database made before the reserve existed.
  fs::remove(path + "/standin.reserve");
  DbPtr reader = Open(path, ESTDBREADER);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(fs::exists(path + "/standin.reserve"));
  reader.reset();
  DbPtr writer = Open(path, ESTDBWRITER);
  ASSERT_TRUE(writer);
  EXPECT_EQ(fs::file_size(path + "/standin.reserve"), 64u * 1024);
}

}  // namespace
