// The boxes of a job that could not run or stopped, and the notes of its summary: Japanese first (code page 932),
// then English, and everything the user needs to act on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/job_messages.h"

namespace {

// インデックス in code page 932, with which every Japanese text of these boxes begins.
const std::string kIndexWord = "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X";
// The path holds code page 932 bytes, so checks that compare the end of a message with kPath show
// the path is passed on byte for byte.
const std::string kPath = "C:\\Edmax\\\x8C\x9F\x8D\xF5\\cascket";  // C:\Edmax\検索\cascket

// rfind with position 0 tests that the text begins with the index word; the path must also be the
// very end of the text.
TEST(JobMessages, BusyIndexNamesThePathAndAsksToCloseTheOtherProgram) {
  const std::string text = FormatIndexBusyMessage(kPath);
  EXPECT_EQ(text.rfind(kIndexWord, 0), 0u);
  EXPECT_NE(text.find("The index is in use by another program. Close that program and try again."), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - kPath.size()), kPath);
}

// The error line is the last of the message, with the library's code in parentheses; a null
// message becomes unknown error, and the last argument set to true adds the sentence about the
// failed repair.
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

// With the last argument set to true the stored count is shown; with false, as for a purge, it is
// left out, and an empty failedAt drops the message line.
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

// Notes are empty unless something happened, and each begins with a newline, in the order skipped,
// repaired, rebuilt; at most three names are shown, indented two spaces, and when refused is
// larger a ... line follows, with the log path in parentheses if one is given; a log path alone
// adds nothing.
TEST(JobMessages, SummaryNotesOnlyWhatHappened) {
  const struct {
    unsigned refused;
    std::vector<std::string> named;
    bool repaired;
    bool rebuilt;
    const char* logPath;
    const char* notes;
  } cases[] = {
      {0, {}, false, false, "J:\\Corvidex.log", ""},
      {1,
       {"taro\\0002.eml: invalid argument (1)"},
       true,
       false,
       "",
       "\nskipped: 1\n  taro\\0002.eml: invalid argument (1)\nrepaired: yes"},
      {0, {}, true, true, "", "\nrepaired: yes\nrebuilt: yes"},
      // No more than three are named; the log holds them all.
      {5,
       {"a: x (1)", "b: x (1)", "c: x (1)"},
       false,
       false,
       "J:\\Corvidex.log",
       "\nskipped: 5\n  a: x (1)\n  b: x (1)\n  c: x (1)\n  ... (J:\\Corvidex.log)"},
      {4,
       {"a: x (1)", "b: x (1)", "c: x (1)"},
       false,
       true,
       "",
       "\nskipped: 4\n  a: x (1)\n  b: x (1)\n  c: x (1)\n  ...\nrebuilt: yes"},
  };
  for (const auto& c : cases) {
    JobOutcome outcome;
    outcome.refused = c.refused;
    outcome.notStored = c.named;
    outcome.repaired = c.repaired;
    outcome.rebuilt = c.rebuilt;
    EXPECT_EQ(FormatJobNotes(outcome, c.logPath), c.notes);
  }
}

// Worked figures: 20 MiB plus 300 KiB is about 20.29 MiB, shown as 20.3; 123 MiB is shown as
// 123.0. The text must carry no library error wording at all, and with false the stored count is
// left out.
TEST(JobMessages, FullVolumeSaysSoWithTheFiguresAndNoLibraryError) {
  JobOutcome outcome;
  outcome.stored = 313;
  outcome.failed = true;
  outcome.errorCode = 4;  // what the library makes of a full disk: "database problem"
  outcome.volumeFull = true;
  outcome.freeBytes = 20 * 1024 * 1024 + 300 * 1024;
  outcome.neededBytes = 123 * 1024 * 1024;
  const std::string text = FormatVolumeFullMessage(kPath, outcome, true);
  // ディスク (the disk) in code page 932 begins it.
  EXPECT_EQ(text.rfind("\x83"
                       "f\x83"
                       "B\x83X\x83N",
                       0),
            0u);
  EXPECT_NE(text.find("\nThe job stopped: the disk that holds the index is (nearly) full.\n"), std::string::npos);
  EXPECT_NE(text.find("free space: 20.3 MiB\n"), std::string::npos);
  EXPECT_NE(text.find("free space the index is expected to need: about 123.0 MiB\n"), std::string::npos);
  EXPECT_NE(text.find("messages stored: 313\n"), std::string::npos);
  EXPECT_NE(text.find("index: " + kPath + "\n"), std::string::npos);
  EXPECT_NE(text.find("Free some space on that disk"), std::string::npos);
  EXPECT_EQ(text.find("database problem"), std::string::npos);
  EXPECT_EQ(text.find("damaged"), std::string::npos);
  EXPECT_EQ(text.find("error"), std::string::npos);
  EXPECT_EQ(FormatVolumeFullMessage(kPath, outcome, false).find("messages stored"), std::string::npos);
}

// Rounding is to the nearest tenth: the halfway point 0.05 MiB lies at 52428.8 bytes, so 52428
// gives 0.0 and 52429 gives 0.1; 5 GiB plus 512 KiB is 5120.5.
TEST(JobMessages, MebibytesHaveOneDecimalRounded) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0.0 MiB"},
               {52428, "0.0 MiB"},
               {52429, "0.1 MiB"},
               {80ull << 20, "80.0 MiB"},
               {(5ull << 30) + (1ull << 19), "5120.5 MiB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatMebibytes(c.bytes), c.text) << c.bytes;
}

// The repairing and rebuilding texts begin with the Japanese index word, and the English of the
// status texts follows in parentheses.
TEST(JobMessages, RepairAndRebuildStatusTextsAreJapaneseFirst) {
  EXPECT_EQ(std::string(kRepairingStatus).rfind(kIndexWord, 0), 0u);
  EXPECT_NE(std::string(kRepairedStatus).find("(the index was repaired)"), std::string::npos);
  EXPECT_EQ(std::string(kRebuildingStatus).rfind(kIndexWord, 0), 0u);
  EXPECT_NE(std::string(kRebuildingStatus).find("(rebuilding the index)"), std::string::npos);
  EXPECT_NE(std::string(kRebuiltStatus).find("(the index was rebuilt)"), std::string::npos);
}

}  // namespace
