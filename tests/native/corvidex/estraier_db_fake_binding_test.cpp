// The index database object against the fake library: binding every entry point in order, an incomplete binding
// that leaves the object unusable, and the order of closing and freeing the libraries when it is destroyed.
#include <gtest/gtest.h>

#include <string>

#include "estraier_db_fake.h"
#include "index/estraier_db.h"

namespace {
using namespace estraier_db_fake;

TEST_F(EstraierDbFake, BindsAllNamesInOrderThenFree) {
  {
    CEstraierDb db(kFakeLoader);
    EXPECT_TRUE(db.IsLoaded());
  }
  ASSERT_EQ(fake.lookups.size(), 154u);
  EXPECT_EQ(fake.lookups.front(), "est_doc_new");
  EXPECT_EQ(fake.lookups[152], "est_vector_cosine");
  EXPECT_EQ(fake.lookups.back(), "free");
}

// Each case: what fails, and the modules that are freed at the end (only those that were loaded).
TEST_F(EstraierDbFake, IncompleteBindingLeavesTheFlagFalse) {
  struct Case {
    const char* what;
    void (*arrange)();
    Calls freed;
  };
  const Case cases[] = {
      {"last entry point missing",
       [] { fake.missingNames = {"est_vector_cosine"}; },
       {"free search library", "free runtime library"}},
      {"free missing", [] { fake.missingNames = {"free"}; }, {"free search library", "free runtime library"}},
      {"no full-text library", [] { fake.searchLibraryLoads = false; }, {"free runtime library"}},
      {"no run-time library", [] { fake.runtimeLibraryLoads = false; }, {"free search library"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake = FakeLibrary{};
    c.arrange();
    {
      CEstraierDb db(kFakeLoader);
      EXPECT_FALSE(db.IsLoaded());
      // Nothing goes through the incomplete table.
      EXPECT_FALSE(db.Open("index"));
      EXPECT_EQ(db.PutMessage("p", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
      EXPECT_EQ(db.PutDecodedMessage("p", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
      EXPECT_EQ(db.SearchFolder("Inbox", nullptr), nullptr);
      EXPECT_EQ(db.GetDocNum(), 0);
    }
    EXPECT_EQ(fake.calls, c.freed);
  }
  // The lookup stops at the first missing name.
  fake = FakeLibrary{};
  fake.missingNames = {"est_doc_delete"};
  { CEstraierDb db(kFakeLoader); }
  EXPECT_EQ(fake.lookups, (Calls{"est_doc_new", "est_doc_new_from_draft", "est_doc_delete"}));
}

TEST_F(EstraierDbFake, UnloadClosesAnOpenDatabaseBeforeFreeingTheLibraries) {
  {
    CEstraierDb db(kFakeLoader);
    ASSERT_TRUE(db.Open("index"));
  }
  EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190", kBoundCache, "est_db_close", "free search library",
                               "free runtime library"}));

  fake = FakeLibrary{};
  { CEstraierDb db(kFakeLoader); }
  EXPECT_EQ(fake.calls, (Calls{"free search library", "free runtime library"}));

  // A close that throws does not keep the libraries loaded, nor escape the destructor.
  fake = FakeLibrary{};
  fake.closeThrows = true;
  {
    CEstraierDb db(kFakeLoader);
    ASSERT_TRUE(db.Open("index"));
  }
  EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190", kBoundCache, "est_db_close", "free search library",
                               "free runtime library"}));
}
}  // namespace
