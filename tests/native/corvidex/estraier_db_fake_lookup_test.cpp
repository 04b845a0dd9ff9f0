// The index database object against the fake library: a folder's search, with its condition released when the
// library throws, and the lookup of a URI whose id holds no document.
#include <gtest/gtest.h>

#include <stdexcept>

#include "estraier_db_fake.h"
#include "index/estraier_db.h"

namespace {
using namespace estraier_db_fake;

TEST_F(EstraierDbFake, SearchFolderExpressionAndConditionRelease) {
  CEstraierDb db(kFakeLoader);
  int count = -1;
  EXPECT_EQ(db.SearchFolder("Inbox", &count), nullptr);  // closed
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();

  int* ids = db.SearchFolder("Inbox", &count);
  EXPECT_EQ(count, 2);
  db.FreeMemory(ids);
  EXPECT_EQ(fake.calls, (Calls{"est_cond_new", "est_cond_add_attr @uri ISTRBW cvdx:Inbox", "est_db_search",
                               "est_cond_delete", "free search result"}));

  // An empty folder would match the whole index: nothing is asked of the library.
  fake.calls.clear();
  count = -1;
  EXPECT_EQ(db.SearchFolder("", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(fake.calls.empty());

  fake.searchThrows = true;
  EXPECT_THROW(db.SearchFolder("Inbox", &count), std::runtime_error);
  EXPECT_EQ(fake.calls.back(), "est_cond_delete");
}
// A stuck URI: the library maps it to an id, but that id holds no document (a write cut short by a full disk).
TEST_F(EstraierDbFake, AUriIsStuckWhenItsIdHoldsNoDocument) {
  const struct {
    const char* what;
    int uriId;
    bool documentHasUri;
    bool stuck;
    Calls calls;
  } cases[] = {
      {"an unknown URI", -1, true, false, {"est_db_uri_to_id cvdx:Inbox\\1.eml"}},
      {"a stored document",
       3,
       true,
       false,
       {"est_db_uri_to_id cvdx:Inbox\\1.eml", "est_db_get_doc_attr 3 @uri", "free other"}},
      {"an id without a document",
       314,
       false,
       true,
       {"est_db_uri_to_id cvdx:Inbox\\1.eml", "est_db_get_doc_attr 314 @uri"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake = FakeLibrary{};
    fake.uriId = c.uriId;
    fake.documentHasUri = c.documentHasUri;
    CEstraierDb db(kFakeLoader);
    EXPECT_FALSE(db.IsUriStuck("Inbox\\1.eml"));  // closed: nothing is asked
    ASSERT_TRUE(db.Open("index"));
    fake.calls.clear();
    EXPECT_EQ(db.IsUriStuck("Inbox\\1.eml"), c.stuck);
    EXPECT_EQ(fake.calls, c.calls);
  }
}
}  // namespace
