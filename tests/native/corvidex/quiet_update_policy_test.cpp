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
using Work = CQuietUpdatePolicy::Work;

ClientObservation Idle(const std::string& folder, int count, unsigned now) {
  ClientObservation client;
  client.folder = folder;
  client.messageCount = count;
  client.idleMilliseconds = CQuietUpdatePolicy::kIdleMilliseconds;
  client.now = now;
  return client;
}

// Each case changes one field of an otherwise idle observation, and only the unchanged case gets
// kWork. So each single condition is enough to make Observe answer kWatch: recent input, a
// disabled main window, a mail exchange, or an empty folder name standing for the root folder.
TEST(QuietUpdatePolicy, WorksOnlyWhileTheUserIsIdleNoDialogIsUpAndNoMailIsExchanged) {
  struct Case {
    const char* name;
    // A captureless lambda converts to this plain function pointer, so every row of the table can
    // carry its own change.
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
    // A fresh policy for each case keeps an earlier observation from deciding the step of a later
    // one.
    ClientObservation client = Idle("Z:\\store\\Account\\taro\\inbox", 3, 1000);
    c.change(client);
    EXPECT_EQ(policy.Observe(client), c.expected) << c.name;
  }
}

TEST(QuietUpdatePolicy, EachChangeAsksForItsOwnWorkAndNoneStartsAnotherOver) {
  CQuietUpdatePolicy policy;
  ClientObservation client = Idle("inbox", 3, 1000);
  policy.Observe(client);
  // TakeFolderChange reports the folder change and clears it. The first observation counts as a
  // change because the policy had seen no folder before it.
  EXPECT_TRUE(policy.TakeFolderChange());  // the folder on screen at start counts as opened
  EXPECT_EQ(policy.Next(), Work::kVisit);
  policy.Take(Work::kVisit);
  EXPECT_EQ(policy.Next(), Work::kNone);

  struct Case {
    const char* name;
    void (*change)(ClientObservation&);
    Work expected;
  };
  const Case cases[] = {
      {"unchanged", [](ClientObservation&) {}, Work::kNone},
      {"new mail", [](ClientObservation& c) { ++c.messageCount; }, Work::kTail},
      {"a deletion", [](ClientObservation& c) { --c.messageCount; }, Work::kRelist},
      {"a receive that changed no count", [](ClientObservation& c) { c.communicating = true; }, Work::kTail},
      {"another folder", [](ClientObservation& c) { c.folder = "sent"; }, Work::kVisit},
  };
  // Each case runs from a policy with no work pending. It must also leave the policy with none, or
  // the next case would read work that is not its own.
  for (const Case& c : cases) {
    ClientObservation changed = client;
    c.change(changed);
    policy.Observe(changed);
    // A second observation with the exchange over comes before the work is checked. The work asked
    // for must still be pending then, so the end of a receive neither cancels nor replaces it.
    changed.communicating = false;
    policy.Observe(changed);
    EXPECT_EQ(policy.Next(), c.expected) << c.name;
    EXPECT_EQ(policy.TakeFolderChange(), c.expected == Work::kVisit) << c.name;
    policy.Take(policy.Next());
    // Going back undoes the change, and that asks for work of its own. For example, a new mail's
    // tail is followed by the count falling again, which asks for a relist. The lines after it
    // take that work so the case ends at kNone.
    policy.Observe(client);  // back as it was: the count's way back asks for its own work
    policy.TakeFolderChange();
    policy.Take(policy.Next());
    // ASSERT stops the loop here, so a leftover piece of work is reported against this case rather
    // than as failures in later ones.
    ASSERT_EQ(policy.Next(), Work::kNone) << c.name;
  }

  // A visit's or a relist's listing covers the tail; a tail does not cover a relist.
  ++client.messageCount;
  policy.Observe(client);
  // With a tail pending, NeedRelist makes the pending work a relist, and taking the relist leaves
  // no tail behind.
  policy.NeedRelist();
  EXPECT_EQ(policy.Next(), Work::kRelist);
  policy.Take(Work::kRelist);
  EXPECT_EQ(policy.Next(), Work::kNone);
  ++client.messageCount;
  policy.Observe(client);
  // The tail is taken first, so the later NeedRelist cannot be absorbed by it and asks for a
  // relist anew.
  policy.Take(Work::kTail);
  policy.NeedRelist();  // the tail did not continue the listing
  EXPECT_EQ(policy.Next(), Work::kRelist);
}

// Both test times wrap past zero. With start at 0xFFFFF000, start + 4999 is 903 and start + 5000
// is 904, both smaller than start. Yet the first still watches and the second works, so the delay
// is measured across the wrap.
TEST(QuietUpdatePolicy, WorkAfterAFailureWaitsForItsDelayAcrossTheClockWrapAndVisitsAgain) {
  CQuietUpdatePolicy policy;
  const unsigned start = 0xFFFFF000u;  // the tick count wraps during the wait
  ClientObservation client = Idle("inbox", 3, start);
  ASSERT_EQ(policy.Observe(client), Step::kWork);
  policy.Take(Work::kVisit);
  // After a failure the visit taken at the line above is asked for again, but only once the 5000
  // ms delay from the failure time has passed.
  policy.Failed(start, 5000);
  EXPECT_EQ(policy.Next(), Work::kVisit);
  client.now = start + 4999;
  EXPECT_EQ(policy.Observe(client), Step::kWatch);
  client.now = start + 5000;
  EXPECT_EQ(policy.Observe(client), Step::kWork);
}

// MergeDue is due in two ways. The first needs a long idle (kMergeIdleMilliseconds) and a long
// time since the last store. The second needs a short idle of 2000 ms with at least
// kMergeDocuments recent documents, even with no time since the last store. Either way it needs no
// work under way, at least one recent document, a count that is known (not -1), an enabled main
// window, no exchange, and now not before notBefore.
TEST(QuietUpdatePolicy, RecentMailIsMergedOnlyAtAQuietMoment) {
  constexpr unsigned kLongIdle = CQuietUpdatePolicy::kMergeIdleMilliseconds;
  constexpr int kMany = CQuietUpdatePolicy::kMergeDocuments;
  struct Case {
    const char* name;
    int recentDocuments;
    void (*change)(ClientObservation&);
    bool busy;
    unsigned sinceChange;
    unsigned notBefore;
    bool due;
  };
  const auto same = [](ClientObservation&) {};
  const Case cases[] = {
      {"away for a minute, stored a minute ago", 20, same, false, kLongIdle, 0, true},
      {"stored a moment ago", 20, same, false, 1000, 0, false},
      {"work under way", 20, same, true, kLongIdle, 0, false},
      {"nothing to merge", 0, same, false, kLongIdle, 0, false},
      {"not known yet", -1, same, false, kLongIdle, 0, false},
      {"a short moment, few documents", 20, [](ClientObservation& c) { c.idleMilliseconds = 2000; }, false, kLongIdle,
       0, false},
      {"a short moment, many documents", kMany, [](ClientObservation& c) { c.idleMilliseconds = 2000; }, false, 0, 0,
       true},
      {"typing, many documents", kMany, [](ClientObservation& c) { c.idleMilliseconds = 100; }, false, 0, 0, false},
      {"modal dialog", 20, [](ClientObservation& c) { c.mainWindowEnabled = false; }, false, kLongIdle, 0, false},
      {"receiving", 20, [](ClientObservation& c) { c.communicating = true; }, false, kLongIdle, 0, false},
      {"after a failure, too soon", 20, same, false, kLongIdle, 500000, false},
      {"after a failure, in time", 20, same, false, kLongIdle, 400000, true},
  };
  for (const Case& c : cases) {
    CQuietUpdatePolicy policy;
    // now is 400000, so a notBefore of 500000 is too soon, while a notBefore equal to now is
    // already in time.
    ClientObservation client = Idle("inbox", 3, 400000);
    client.idleMilliseconds = kLongIdle;
    ASSERT_EQ(policy.Observe(client), Step::kWork);
    // Taking the visit clears the folder's own work, so only the merge conditions decide each
    // case.
    policy.Take(Work::kVisit);
    c.change(client);
    EXPECT_EQ(policy.MergeDue(client, c.busy, c.recentDocuments, c.sinceChange, c.notBefore), c.due) << c.name;
  }
  // Not while the folder on screen still needs work.
  CQuietUpdatePolicy policy;
  ClientObservation client = Idle("inbox", 3, 400000);
  client.idleMilliseconds = kLongIdle;
  // The visit asked for by this first observation is not taken, and that alone keeps MergeDue
  // false, even though every other condition favours a merge.
  policy.Observe(client);
  EXPECT_FALSE(policy.MergeDue(client, false, kMany, kLongIdle, 0));
}

// Empty values turn both settings off and raise no problem. "on" turns a setting on in any letter
// case. A value other than "on" turns it off too, but only "yes" is named in the problem, with its
// key as searchmenu=yes; the first setting's "off" is not reported.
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

// A message belongs to the folder only as "cvdx:" plus the folder, a colon and a non-empty name.
// The folder part matches in any letter case. A subfolder, a sibling whose name begins the same,
// an empty or missing name, or another scheme is not the folder's own.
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

  // CPresentMessages holds names without the scheme and matches them in any letter case, including
  // the file name's.
  const CPresentMessages present({folder + ":0001.eml"});
  EXPECT_TRUE(present.Contains("z:\\S\\Account\\taro\\INBOX:0001.EML"));
  EXPECT_FALSE(present.Contains(folder + ":0002.eml"));
}

// A store's messages are added to the storedSince list of waiting kRemoveAbsent batches of the
// same folder only. A kRemoveGone or kStore batch gets nothing, and a lookup batch adds nothing to
// any batch.
TEST(FolderRemovals, NewMailStoredAheadOfAWaitingRemovalCountsAsPresentForIt) {
  const auto Batch = [](UpdateBatch::Kind kind, std::string folder) {
    UpdateBatch batch;
    batch.kind = kind;
    batch.folderUtf8 = std::move(folder);
    return batch;
  };
  std::deque<UpdateBatch> queue = {Batch(UpdateBatch::Kind::kRemoveAbsent, "F"),
                                   Batch(UpdateBatch::Kind::kRemoveAbsent, "G"),
                                   Batch(UpdateBatch::Kind::kRemoveGone, "F"), Batch(UpdateBatch::Kind::kStore, "F")};
  UpdateBatch store = Batch(UpdateBatch::Kind::kStore, "F");
  store.messages = {{"F:0302.eml", "text"}};
  NoteStoredInWaitingRemovals(queue, store);
  NoteStoredInWaitingRemovals(queue, Batch(UpdateBatch::Kind::kLookup, "F"));  // stores nothing
  const std::vector<std::string> none, stored = {"F:0302.eml"};
  EXPECT_EQ(queue[0].storedSince, stored);
  EXPECT_EQ(queue[1].storedSince, none);  // another folder's
  EXPECT_EQ(queue[2].storedSince, none);  // names what is gone: a stored message is not among them
  EXPECT_EQ(queue[3].storedSince, none);
}

}  // namespace
