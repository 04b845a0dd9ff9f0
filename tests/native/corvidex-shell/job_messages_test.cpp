// The boxes of a job that could not run or stopped, and the notes of its summary: Japanese first (code page 932),
// then English, and everything the user needs to act on.
#include <gtest/gtest.h>

#include <string>

#include "jobs/job_messages.h"

namespace {

// インデックス in code page 932, with which every Japanese text of these boxes begins.
const std::string kIndexWord = "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X";
const std::string kPath = "C:\\Edmax\\\x8C\x9F\x8D\xF5\\cascket";  // C:\Edmax\検索\cascket

TEST(JobMessages, BusyIndexNamesThePathAndAsksToCloseTheOtherProgram) {
  const std::string text = FormatIndexBusyMessage(kPath);
  EXPECT_EQ(text.rfind(kIndexWord, 0), 0u);
  EXPECT_NE(text.find("The index is in use by another program. Close that program and try again."), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - kPath.size()), kPath);
}

TEST(JobMessages, OpenFailureGivesTheLibrarysErrorAndThePath) {
  const std::string text = FormatOpenFailureMessage(kPath, "I/O problem", 5, false);
  EXPECT_EQ(text.rfind(kIndexWord, 0), 0u);
  EXPECT_NE(text.find("The index cannot be opened."), std::string::npos);
  EXPECT_NE(text.find(kPath + "\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.find("error: ")), "error: I/O problem (5)");
  const std::string afterRepair = FormatOpenFailureMessage(kPath, nullptr, 4, true);
  EXPECT_NE(afterRepair.find("a repair did not make it open"), std::string::npos);
  EXPECT_NE(afterRepair.find("error: unknown error (4)"), std::string::npos);
}

TEST(JobMessages, JobFailureCountsTheStoredMessagesAndNamesWhereItFailed) {
  JobOutcome outcome;
  outcome.stored = 42;
  outcome.failed = true;
  outcome.errorCode = 5;
  outcome.failedAt = "C:\\mail\\Inbox:0043.eml";
  const std::string text = FormatJobFailureMessage(kPath, outcome, "I/O problem", true);
  EXPECT_EQ(text.rfind(kIndexWord, 0), 0u);
  EXPECT_NE(text.find("The job stopped: the index failed to write.\n\n"), std::string::npos);
  EXPECT_NE(text.find("messages stored: 42\n"), std::string::npos);
  EXPECT_NE(text.find("error: I/O problem (5)\n"), std::string::npos);
  EXPECT_NE(text.find("message: C:\\mail\\Inbox:0043.eml\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - kPath.size()), kPath);
  // A purge stores nothing, and a failure at the end of a job is at no message.
  outcome.failedAt.clear();
  const std::string purge = FormatJobFailureMessage(kPath, outcome, "I/O problem", false);
  EXPECT_EQ(purge.find("messages stored"), std::string::npos);
  EXPECT_EQ(purge.find("message: "), std::string::npos);
}

TEST(JobMessages, SummaryNotesOnlyWhatHappened) {
  const struct {
    unsigned refused;
    bool repaired;
    const char* notes;
  } cases[] = {{0, false, ""},
               {3, false, "\nskipped: 3"},
               {0, true, "\nrepaired: yes"},
               {1, true, "\nskipped: 1\nrepaired: yes"}};
  for (const auto& c : cases) {
    JobOutcome outcome;
    outcome.refused = c.refused;
    outcome.repaired = c.repaired;
    EXPECT_EQ(FormatJobNotes(outcome), c.notes);
  }
}

TEST(JobMessages, RepairStatusTextsAreJapaneseFirst) {
  EXPECT_EQ(std::string(kRepairingStatus).rfind(kIndexWord, 0), 0u);
  EXPECT_NE(std::string(kRepairedStatus).find("(the index was repaired)"), std::string::npos);
}

}  // namespace
