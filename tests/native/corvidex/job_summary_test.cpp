/*
 * Checks the text that ends a job: three lines of time and counts, then, only when some folders
 * were left partly indexed, a warning in English or Japanese followed by one folder per line.
 */
#include "jobs/job_summary.h"

#include <gtest/gtest.h>

namespace {

TEST(JobSummary, CountsOnThreeLines) {
  // The first argument is in milliseconds: 12345 is shown as 12.345 sec, with three decimals.
  EXPECT_EQ(FormatJobSummary(12345, 260, 251), "time: 12.345 sec\ndoc num: 260\nword num: 251");
}

TEST(JobSummary, NoUnfinishedFolderAddsNothing) {
  EXPECT_EQ(FormatUnfinishedFolders({}, true), "");
  EXPECT_EQ(FormatUnfinishedFolders({}, false), "");
}

TEST(JobSummary, UnfinishedFoldersFollowAWarningOneALine) {
  // The second folder ends in a code page 932 byte pair whose second byte is 0x5C, the backslash
  // byte; both expected texts carry it unchanged.
  const std::vector<std::string> folders = {"C:\\mail\\Account\\taro\\a", "C:\\mail\\Account\\taro\\\x95\x5C"};
  EXPECT_EQ(FormatUnfinishedFolders(folders, false),
            "\n\nWarning: another folder was made current while the job ran and these folders could not be selected "
            "again; they are indexed only in part:\nC:\\mail\\Account\\taro\\a\nC:\\mail\\Account\\taro\\\x95\x5C");
  // The Japanese warning ("警告: ...") in code page 932, then the same folder lines.
  const std::string japanese = FormatUnfinishedFolders(folders, true);
  EXPECT_EQ(japanese.rfind("\n\n\x8Cx\x8D\x90: ", 0), 0u);
  // The drive colons are followed by a backslash, not a line feed, so the first ":\n" is the end
  // of the warning and what follows it is the folder list.
  EXPECT_EQ(japanese.substr(japanese.find(":\n") + 1),
            "\nC:\\mail\\Account\\taro\\a\nC:\\mail\\Account\\taro\\\x95\x5C");
}

}  // namespace
