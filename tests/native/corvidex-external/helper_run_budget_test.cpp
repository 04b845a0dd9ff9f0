// What helper runs may cost: per message, a bound on starts and on time; per reader, the extensions that hung, went
// past the memory limit or kept failing are not run again.
#include <gtest/gtest.h>

#include <string>

#include "external/helper_run_budget.h"

namespace {

using Budget = CHelperRunBudget;

TEST(HelperRunBudget, AMessageOfManyFilesStartsAtMostItsShareOfHelpersAndTime) {
  Budget budget;
  budget.StartMessage();
  for (unsigned i = 0; i < Budget::kMaxStartsPerMessage; ++i) {
    ASSERT_EQ(budget.Refusal("pdf"), "") << i;
    budget.Record("pdf", HelperRunEnd::kText, 100, false);
  }
  EXPECT_EQ(budget.Refusal("pdf"), "not read: the message's files started 8 helper programs already");
  budget.StartMessage();
  EXPECT_EQ(budget.Refusal("pdf"), "");

  // Time: each run gets the setting or what is left of the message's minute, whichever is less.
  EXPECT_EQ(budget.RunLimitMilliseconds(30'000), 30'000u);
  budget.Record("pdf", HelperRunEnd::kText, 45'000, false);
  EXPECT_EQ(budget.RunLimitMilliseconds(30'000), 15'000u);
  // A time-out at the rest of the message's time says nothing of the extension: the next message reads it.
  budget.Record("pdf", HelperRunEnd::kTimedOut, 14'500, true);
  EXPECT_EQ(budget.RunLimitMilliseconds(30'000), 500u);
  EXPECT_EQ(budget.Refusal("xls"), "not read: the message's files used up their 60 s of helper time");
  budget.StartMessage();
  EXPECT_EQ(budget.Refusal("pdf"), "");
  EXPECT_EQ(budget.RunLimitMilliseconds(30'000), 30'000u);
}

TEST(HelperRunBudget, AnExtensionThatHungOrKeptFailingIsNotRunAgainInTheJob) {
  struct Case {
    const char* what;
    std::vector<HelperRunEnd> ends;  // of runs of .doc, one message each
    const char* refusal;             // for .doc in the next message
  };
  const Case cases[] = {
      {"a time-out at the setting", {HelperRunEnd::kTimedOut}, "not read: .doc timed out earlier in this job"},
      {"the memory limit", {HelperRunEnd::kMemoryLimit}, "not read: .doc reached the memory limit earlier in this job"},
      {"three failures in a row",
       {HelperRunEnd::kFailed, HelperRunEnd::kFailed, HelperRunEnd::kFailed},
       "not read: .doc failed 3 times in a row earlier in this job"},
      {"failures with a success between",
       {HelperRunEnd::kFailed, HelperRunEnd::kFailed, HelperRunEnd::kText, HelperRunEnd::kFailed,
        HelperRunEnd::kFailed},
       ""},
      {"stops and helpers that could not start",
       {HelperRunEnd::kNotRun, HelperRunEnd::kNotRun, HelperRunEnd::kNotRun, HelperRunEnd::kNoReader},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Budget budget;
    for (const HelperRunEnd end : c.ends) {
      budget.StartMessage();
      ASSERT_EQ(budget.Refusal("doc"), "");
      budget.Record("doc", end, 1'000, false);
    }
    budget.StartMessage();
    EXPECT_EQ(budget.Refusal("doc"), c.refusal);
    EXPECT_EQ(budget.Refusal("pdf"), "");  // other extensions go on
  }
}

TEST(HelperRunBudget, ExtensionsRememberedAreBounded) {
  Budget budget;
  for (std::size_t i = 0; i < Budget::kMaxRememberedExtensions + 10; ++i) {
    budget.StartMessage();
    budget.Record("x" + std::to_string(i), HelperRunEnd::kTimedOut, 10, false);
  }
  budget.StartMessage();
  EXPECT_EQ(budget.Refusal("x0"), "not read: .x0 timed out earlier in this job");
  EXPECT_EQ(budget.Refusal("x" + std::to_string(Budget::kMaxRememberedExtensions)), "");
}

}  // namespace
