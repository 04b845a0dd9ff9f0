// The decisions of the quiet updates' timer, the settings that turn them on, and which documents belong to a
// folder's own messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoindex/autoindex_settings.h"
#include "autoindex/folder_removals.h"
#include "autoindex/quiet_update_policy.h"

namespace {

using Step = CQuietUpdatePolicy::Step;

ClientObservation Idle(const std::string& folder, int count, unsigned now) {
  ClientObservation client;
  client.folder = folder;
  client.messageCount = count;
  client.idleMilliseconds = CQuietUpdatePolicy::kIdleMilliseconds;
  client.now = now;
  return client;
}

TEST(QuietUpdatePolicy, WorksOnlyWhileTheUserIsIdleNoDialogIsUpAndNoMailIsExchanged) {
  struct Case {
    const char* name;
    void (*change)(ClientObservation&);
    Step expected;
  };
  const Case cases[] = {
      {"idle", [](ClientObservation&) {}, Step::kWork},
      {"input a moment ago", [](ClientObservation& c) { c.idleMilliseconds = 1500; }, Step::kWatch},
      {"modal dialog", [](ClientObservation& c) { c.mainWindowEnabled = false; }, Step::kWatch},
      {"sending or receiving", [](ClientObservation& c) { c.communicating = true; }, Step::kWatch},
      {"root folder", [](ClientObservation& c) { c.folder.clear(); }, Step::kWatch},
  };
  for (const Case& c : cases) {
    CQuietUpdatePolicy policy;
    ClientObservation client = Idle("Z:\\store\\Account\\taro\\inbox", 3, 1000);
    c.change(client);
    EXPECT_EQ(policy.Observe(client), c.expected) << c.name;
  }
}

TEST(QuietUpdatePolicy, RecentMailIsMergedOnlyAtAQuietMoment) {
  constexpr unsigned kLongIdle = CQuietUpdatePolicy::kMergeIdleMilliseconds;
  constexpr int kMany = CQuietUpdatePolicy::kMergeDocuments;
  struct Case {
    const char* name;
    int recentDocuments;
    void (*change)(ClientObservation&);
    unsigned notBefore;
    bool due;
  };
  const Case cases[] = {
      {"away for a minute", 20, [](ClientObservation&) {}, 0, true},
      {"nothing to merge", 0, [](ClientObservation&) {}, 0, false},
      {"not known yet", -1, [](ClientObservation&) {}, 0, false},
      {"a short moment, few documents", 20, [](ClientObservation& c) { c.idleMilliseconds = 2000; }, 0, false},
      {"a short moment, many documents", kMany, [](ClientObservation& c) { c.idleMilliseconds = 2000; }, 0, true},
      {"typing, many documents", kMany, [](ClientObservation& c) { c.idleMilliseconds = 100; }, 0, false},
      {"modal dialog", 20, [](ClientObservation& c) { c.mainWindowEnabled = false; }, 0, false},
      {"receiving", 20, [](ClientObservation& c) { c.communicating = true; }, 0, false},
      {"after a failure, too soon", 20, [](ClientObservation&) {}, 500000, false},
      {"after a failure, in time", 20, [](ClientObservation&) {}, 400000, true},
  };
  for (const Case& c : cases) {
    CQuietUpdatePolicy policy;
    ClientObservation client = Idle("inbox", 3, 400000);
    client.idleMilliseconds = kLongIdle;
    ASSERT_EQ(policy.Observe(client), Step::kWork);
    policy.PassFinished();
    c.change(client);
    EXPECT_EQ(policy.MergeDue(client, c.recentDocuments, c.notBefore), c.due) << c.name;
  }
  // Not while the folder on screen still needs its pass.
  CQuietUpdatePolicy policy;
  ClientObservation client = Idle("inbox", 3, 400000);
  client.idleMilliseconds = kLongIdle;
  policy.Observe(client);
  EXPECT_FALSE(policy.MergeDue(client, kMany, 0));
}

TEST(QuietUpdatePolicy, PausedPassResumesWithoutStartingOverAndFinishedPassWaitsForAChange) {
  CQuietUpdatePolicy policy;
  ClientObservation client = Idle("inbox", 3, 1000);
  ASSERT_EQ(policy.Observe(client), Step::kWork);
  EXPECT_TRUE(policy.TakeRestart());  // the folder on screen at start counts as opened
  client.idleMilliseconds = 10;       // the user types
  EXPECT_EQ(policy.Observe(client), Step::kWatch);
  client.idleMilliseconds = 5000;
  EXPECT_EQ(policy.Observe(client), Step::kWork);
  EXPECT_FALSE(policy.TakeRestart());  // resumes where it stopped
  policy.PassFinished();
  EXPECT_EQ(policy.Observe(client), Step::kWatch);

  client.messageCount = 4;  // new mail in the folder on screen
  EXPECT_EQ(policy.Observe(client), Step::kWork);
  EXPECT_TRUE(policy.TakeRestart());
  policy.PassFinished();

  client.communicating = true;  // a receive that brings nothing the count shows still asks for a pass afterwards
  EXPECT_EQ(policy.Observe(client), Step::kWatch);
  client.communicating = false;
  EXPECT_EQ(policy.Observe(client), Step::kWork);
  EXPECT_TRUE(policy.TakeRestart());
  policy.PassFinished();

  client.folder = "sent";  // another folder opened
  EXPECT_EQ(policy.Observe(client), Step::kWork);
  EXPECT_TRUE(policy.TakeRestart());
  EXPECT_EQ(policy.Folder(), "sent");
}

TEST(QuietUpdatePolicy, FailedPassStartsOverOnlyAfterItsDelayAcrossTheClockWrap) {
  CQuietUpdatePolicy policy;
  const unsigned start = 0xFFFFF000u;  // the tick count wraps during the wait
  ClientObservation client = Idle("inbox", 3, start);
  ASSERT_EQ(policy.Observe(client), Step::kWork);
  policy.TakeRestart();
  policy.PassFailed(start, 5000);
  EXPECT_TRUE(policy.TakeRestart());
  client.now = start + 4999;
  EXPECT_EQ(policy.Observe(client), Step::kWatch);
  client.now = start + 5000;
  EXPECT_EQ(policy.Observe(client), Step::kWork);
}

TEST(AutoIndexSettings, OnlyOnTurnsASettingOnAndOtherValuesAreNamed) {
  EXPECT_FALSE(ParseAutoIndexSettings("", "").quietUpdates);
  EXPECT_TRUE(ParseAutoIndexSettings("", "").problem.empty());
  const AutoIndexSettings on = ParseAutoIndexSettings("ON", "on");
  EXPECT_TRUE(on.quietUpdates);
  EXPECT_TRUE(on.searchMenu);
  const AutoIndexSettings off = ParseAutoIndexSettings("off", "yes");
  EXPECT_FALSE(off.quietUpdates);
  EXPECT_FALSE(off.searchMenu);
  EXPECT_NE(off.problem.find("searchmenu=yes"), std::string::npos);
  EXPECT_EQ(off.problem.find("autoindex"), std::string::npos);
}

TEST(FolderRemovals, OnlyTheFolderOwnMessagesBelongToIt) {
  const std::string folder = "Z:\\s\\Account\\taro\\Inbox";
  struct Case {
    std::string uri;
    bool own;
  };
  const std::vector<Case> cases = {
      {"cvdx:" + folder + ":0001.eml", true},
      {"cvdx:Z:\\S\\account\\TARO\\inbox:0001.eml", true},  // letter case of the folder is the client's affair
      {"cvdx:" + folder + "\\sub:0001.eml", false},         // a subfolder's message
      {"cvdx:" + folder + "2:0001.eml", false},             // a sibling whose name begins the same
      {"cvdx:" + folder + ":", false},
      {"cvdx:" + folder, false},
      {"other:" + folder + ":0001.eml", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMessageOfFolder(c.uri, folder), c.own) << c.uri;

  const CPresentMessages present({folder + ":0001.eml"});
  EXPECT_TRUE(present.Contains("z:\\S\\Account\\taro\\INBOX:0001.EML"));
  EXPECT_FALSE(present.Contains(folder + ":0002.eml"));
}

}  // namespace
