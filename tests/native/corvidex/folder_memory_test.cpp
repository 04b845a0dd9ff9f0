// What the quiet updates remember of folders: the folder on screen's last listing (new mail and gone messages are
// told by it without a text read) and the record of when each folder's messages were last read for changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "autoindex/check_record.h"
#include "autoindex/folder_listing.h"
#include "index/index_path.h"

namespace {

namespace fs = std::filesystem;

CFolderListing Listing(const std::vector<std::string>& paths) {
  CFolderListing listing;
  int cursor = 0;
  for (const std::string& path : paths) listing.Add(path, cursor++);
  return listing;
}

TEST(FolderListing, TheTailIsAskedForFromTheCursorThatGivesTheLastMessageAgain) {
  struct Case {
    std::vector<std::string> paths;
    int cursorBeforeLast;
    std::string lastPath;
  };
  const Case cases[] = {
      {{}, -1, ""},                  // nothing listed: from the start
      {{"f:1.eml"}, -1, "f:1.eml"},  // the first message comes from the start too
      {{"f:1.eml", "f:2.eml", "f:3.eml"}, 1, "f:3.eml"},
  };
  for (const Case& c : cases) {
    const CFolderListing listing = Listing(c.paths);
    EXPECT_EQ(listing.CursorBeforeLast(), c.cursorBeforeLast) << c.paths.size();
    EXPECT_EQ(listing.LastPath(), c.lastPath) << c.paths.size();
  }
}

TEST(FolderListing, AFreshListingTellsNewMailAndGoneMessagesAndKeepsItsViewsWhenMoved) {
  CFolderListing last = Listing({"f:1.eml", "f:2.eml", "f:3.eml"});
  // Many paths, so that the storage grows while the set refers to it.
  std::vector<std::string> paths = {"f:1.eml", "f:3.eml", "f:0.eml"};
  for (int i = 0; i < 200; ++i) paths.push_back("f:n" + std::to_string(i) + ".eml");
  CFolderListing fresh = Listing(paths);
  const CFolderListing::Changes changes = last.ChangesTo(fresh);
  EXPECT_EQ(changes.gone, (std::vector<std::string>{"f:2.eml"}));
  ASSERT_EQ(changes.added.size(), 201u);
  EXPECT_EQ(fresh.Path(changes.added[0]), "f:0.eml");

  last = std::move(fresh);
  EXPECT_TRUE(last.Contains("f:n199.eml"));
  EXPECT_TRUE(last.Contains("f:1.eml"));
  EXPECT_FALSE(last.Contains("f:2.eml"));
}

TEST(CheckRecord, AFolderIsDueOnceADayAndAWrongClockNeverStopsItForGood) {
  constexpr std::int64_t kDay = CCheckRecord::kSweepPeriodSeconds;
  constexpr std::int64_t kNow = 1700000000;
  CCheckRecord record;
  record.Checked("Z:\\s\\Account\\taro\\inbox", kNow);
  struct Case {
    const char* name;
    std::string folder;
    std::int64_t now;
    bool due;
  };
  const Case cases[] = {
      {"never checked", "Z:\\s\\Account\\taro\\sent", kNow, true},
      {"checked just now", "Z:\\s\\Account\\taro\\inbox", kNow, false},
      {"checked an hour ago", "Z:\\s\\Account\\taro\\inbox", kNow + 3600, false},
      {"checked a day ago", "Z:\\s\\Account\\taro\\inbox", kNow + kDay, true},
      {"the clock was put back a little", "Z:\\s\\Account\\taro\\inbox", kNow - 3600, false},
      {"the clock was put back more than a day", "Z:\\s\\Account\\taro\\inbox", kNow - kDay, true},
  };
  for (const Case& c : cases) EXPECT_EQ(record.Due(c.folder, c.now), c.due) << c.name;
}

TEST(CheckRecord, TheFileKeepsEveryFolderAndSkipsLinesItCannotRead) {
  // Folder names in the client's code page, blanks and all.
  const std::string inbox = "Z:\\s\\Account\\taro\\\x8E\xF3\x90\x4D\x94\xA0",
                    archive = "Z:\\s\\Account\\Archive (2009)";
  const CCheckRecord read = CCheckRecord::Parse("1700000000 " + inbox + "\r\nnot a line\n12x " + archive +
                                                "\n\n1700000500 " + archive + "\n1700000600 \n");
  EXPECT_FALSE(read.Due(inbox, 1700000000));
  EXPECT_FALSE(read.Due(archive, 1700000500));
  EXPECT_EQ(read.Format(), "1700000500 " + archive + "\n1700000000 " + inbox + "\n");

  char pattern[] = "/tmp/corvidex-record-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, index = dir + "/index";
  EXPECT_TRUE(LoadCheckRecord(index).Due(inbox, 1700000000));  // no record yet
  ASSERT_TRUE(RecordFoldersChecked(index, {inbox}, 1700000000));
  ASSERT_TRUE(RecordFoldersChecked(index, {archive, "a\nb"}, 1700000500));
  EXPECT_TRUE(fs::exists(CheckRecordPath(index)));
  const CCheckRecord written = LoadCheckRecord(index);
  EXPECT_FALSE(written.Due(inbox, 1700000000));  // what was recorded before is kept
  EXPECT_FALSE(written.Due(archive, 1700000500));
  EXPECT_EQ(written.Format(), read.Format());
  fs::remove_all(dir);
}

}  // namespace
