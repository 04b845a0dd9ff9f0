// The index database object against a fake full-text library put in through the module loader: the order of
// loading, binding, closing and freeing, the open attempts that never wait, repair, how a refused put is told from
// a failed database, the informer's prefix rules, and the release of documents and conditions when the library
// fails or throws.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/estraier_db.h"

namespace {
// What the fake library and loader saw, in order, and how they should behave. Reset by every test.
struct FakeLibrary {
  // Each fake entry point and each module free appends a label here; tests compare the whole
  // sequence, so both the order and the absence of a call are checked.
  std::vector<std::string> calls;
  // Every name the loader's resolver is asked for, from either module, in order, including names
  // it then reports missing.
  std::vector<std::string> lookups;
  // The resolver answers null for these names from either module, before any other check.
  std::set<std::string> missingNames;
  bool searchLibraryLoads = true;
  bool runtimeLibraryLoads = true;
  std::vector<int> failingOpenModes;  // est_db_open gives null for these modes
  int openErrorCode = 5;              // with this error code
  // What est_db_put_doc returns; 0 makes the put a refusal, which the database then sorts through
  // dbError and dbFatal.
  int putResult = 1;
  int dbError = 0;  // what est_db_error gives
  // What est_db_fatal gives; non-zero in a refused put makes the result kFailed and IsFatal true.
  int dbFatal = 0;
  int repairErrorCode = 0;  // est_db_repair fails with it when not 0
  bool closeThrows = false;
  bool docNewFails = false;
  // The throw comes after the call is logged, so the log shows how far a put got before the
  // exception.
  bool addAttrThrows = false;
  // Thrown after est_db_search is logged and before the count is written.
  bool searchThrows = false;
  int uriId = -1;              // what est_db_uri_to_id gives
  bool documentHasUri = true;  // whether est_db_get_doc_attr finds the "@uri" of that id
  // The callback and opaque pointer captured by est_db_set_informer, so a test can send messages
  // through them as the library would.
  EstInformerFunc informer = nullptr;
  void* informerOpaque = nullptr;
};
// One global, because the fakes are bound as plain function pointers with no context of their own;
// SetUp replaces it with a fresh value.
FakeLibrary fake;

char searchModule;  // addresses that stand for the two modules
char runtimeModule;
// Only the addresses of these three matter: they are handed out as the database, document and
// condition.
char databaseObject;
char documentObject;
char conditionObject;
// The id array est_db_search returns; FakeFree tells it apart from other memory by its address.
int searchResult[2] = {7, 9};

// Logs the name and mode, then fails with openErrorCode for any mode in failingOpenModes; on
// success the error code is left untouched.
ESTDB* FakeDbOpen(const char* name, int mode, int* ecp) {
  fake.calls.push_back(std::string("est_db_open ") + name + " " + std::to_string(mode));
  for (int failing : fake.failingOpenModes) {
    if (failing == mode) {
      *ecp = fake.openErrorCode;
      return nullptr;
    }
  }
  return reinterpret_cast<ESTDB*>(&databaseObject);
}
int FakeDbClose(ESTDB*, int*) {
  // Logged before the throw, so a throwing close still shows up in the call sequence.
  fake.calls.push_back("est_db_close");
  if (fake.closeThrows) throw std::runtime_error("close");
  return 1;
}
void FakeSetInformer(ESTDB*, EstInformerFunc func, void* opaque) {
  fake.calls.push_back("est_db_set_informer");
  fake.informer = func;
  fake.informerOpaque = opaque;
}
ESTDOC* FakeDocNew() {
  fake.calls.push_back("est_doc_new");
  return fake.docNewFails ? nullptr : reinterpret_cast<ESTDOC*>(&documentObject);
}
void FakeDocDelete(ESTDOC*) { fake.calls.push_back("est_doc_delete"); }
void FakeDocAddAttr(ESTDOC*, const char* name, const char*) {
  fake.calls.push_back(std::string("est_doc_add_attr ") + name);
  if (fake.addAttrThrows) throw std::runtime_error("attr");
}
void FakeDocAddText(ESTDOC*, const char*) { fake.calls.push_back("est_doc_add_text"); }
void FakeDocAddHiddenText(ESTDOC*, const char*) { fake.calls.push_back("est_doc_add_hidden_text"); }
int FakePutDoc(ESTDB*, ESTDOC*, int options) {
  // The options are logged so tests can check that a put passes 1.
  fake.calls.push_back("est_db_put_doc " + std::to_string(options));
  return fake.putResult;
}
void FakeSetCacheSize(ESTDB*, size_t size, int anum, int tnum, int rnum) {
  fake.calls.push_back("est_db_set_cache_size " + std::to_string(size) + " " + std::to_string(anum) + " " +
                       std::to_string(tnum) + " " + std::to_string(rnum));
}
// The error and fatal queries are not logged, so they never appear in the expected call sequences.
int FakeDbError(ESTDB*) { return fake.dbError; }
int FakeDbFatal(ESTDB*) { return fake.dbFatal; }
// Always writes repairErrorCode through ecp and succeeds only when it is 0.
int FakeDbRepair(const char* name, int options, int* ecp) {
  fake.calls.push_back(std::string("est_db_repair ") + name + " " + std::to_string(options));
  *ecp = fake.repairErrorCode;
  return fake.repairErrorCode == 0;
}
ESTCOND* FakeCondNew() {
  fake.calls.push_back("est_cond_new");
  return reinterpret_cast<ESTCOND*>(&conditionObject);
}
void FakeCondDelete(ESTCOND*) { fake.calls.push_back("est_cond_delete"); }
void FakeCondAddAttr(ESTCOND*, const char* expression) {
  fake.calls.push_back(std::string("est_cond_add_attr ") + expression);
}
// Every search that does not throw reports two ids, 7 and 9; the CBMAP argument is ignored.
int* FakeSearch(ESTDB*, ESTCOND*, int* count, CBMAP*) {
  fake.calls.push_back("est_db_search");
  if (fake.searchThrows) throw std::runtime_error("search");
  *count = 2;
  return searchResult;
}
// The attribute value est_db_get_doc_attr hands back; freeing it is logged as "free other" because
// it is not searchResult.
char storedUri[] = "cvdx:Inbox\\1.eml";
int FakeUriToId(ESTDB*, const char* uri) {
  fake.calls.push_back(std::string("est_db_uri_to_id ") + uri);
  return fake.uriId;
}
// Gives storedUri for any id while documentHasUri is set, null otherwise.
char* FakeGetDocAttr(ESTDB*, int id, const char* name) {
  fake.calls.push_back("est_db_get_doc_attr " + std::to_string(id) + " " + name);
  return fake.documentHasUri ? storedUri : nullptr;
}
// Frees nothing; it only records which memory was handed back.
void FakeFree(void* memory) { fake.calls.push_back(memory == searchResult ? "free search result" : "free other"); }
// Returned for every search-library name without a fake, so binding succeeds for entry points no
// test calls.
void Unused() {}

const std::map<std::string, void*>& Fakes() {
  // A function-local static, built once and shared by every lookup.
  static const std::map<std::string, void*> fakes{
      {"est_db_open", reinterpret_cast<void*>(&FakeDbOpen)},
      {"est_db_close", reinterpret_cast<void*>(&FakeDbClose)},
      {"est_db_set_informer", reinterpret_cast<void*>(&FakeSetInformer)},
      {"est_doc_new", reinterpret_cast<void*>(&FakeDocNew)},
      {"est_doc_delete", reinterpret_cast<void*>(&FakeDocDelete)},
      {"est_doc_add_attr", reinterpret_cast<void*>(&FakeDocAddAttr)},
      {"est_doc_add_text", reinterpret_cast<void*>(&FakeDocAddText)},
      {"est_doc_add_hidden_text", reinterpret_cast<void*>(&FakeDocAddHiddenText)},
      {"est_db_put_doc", reinterpret_cast<void*>(&FakePutDoc)},
      {"est_db_error", reinterpret_cast<void*>(&FakeDbError)},
      {"est_db_set_cache_size", reinterpret_cast<void*>(&FakeSetCacheSize)},
      {"est_db_fatal", reinterpret_cast<void*>(&FakeDbFatal)},
      {"est_db_repair", reinterpret_cast<void*>(&FakeDbRepair)},
      {"est_cond_new", reinterpret_cast<void*>(&FakeCondNew)},
      {"est_cond_delete", reinterpret_cast<void*>(&FakeCondDelete)},
      {"est_cond_add_attr", reinterpret_cast<void*>(&FakeCondAddAttr)},
      {"est_db_search", reinterpret_cast<void*>(&FakeSearch)},
      {"est_db_uri_to_id", reinterpret_cast<void*>(&FakeUriToId)},
      {"est_db_get_doc_attr", reinterpret_cast<void*>(&FakeGetDocAttr)},
  };
  return fakes;
}

// The four loader callbacks: load the full-text library, load the run-time library, resolve a name
// in a module, and free a module; each load gives a fixed address as the handle unless its flag is
// off.
const CModuleLoader kFakeLoader{
    [] { return fake.searchLibraryLoads ? static_cast<ModuleHandle>(&searchModule) : nullptr; },
    [] { return fake.runtimeLibraryLoads ? static_cast<ModuleHandle>(&runtimeModule) : nullptr; },
    [](ModuleHandle module, const char* name) -> void* {
      // Recorded before the missing check, so a missing name is still the last entry in lookups.
      fake.lookups.push_back(name);
      if (fake.missingNames.count(name)) return nullptr;
      // The run-time module resolves only "free"; any other name there is missing.
      if (module == &runtimeModule) return std::string(name) == "free" ? reinterpret_cast<void*>(&FakeFree) : nullptr;
      auto found = Fakes().find(name);
      return found != Fakes().end() ? found->second : reinterpret_cast<void*>(&Unused);
    },
    [](ModuleHandle module) {
      // Tells the two modules apart by handle, so the order of freeing can be checked.
      fake.calls.push_back(module == &searchModule ? "free search library" : "free runtime library");
    },
};

class RecordingObserver : public IInformerObserver {
 public:
  // Records the stage number, then the message text.
  void OnInform(const char* message, int stage) override { seen.push_back(std::to_string(stage) + " " + message); }
  std::vector<std::string> seen;
};

class EstraierDbFake : public ::testing::Test {
 protected:
  void SetUp() override { fake = FakeLibrary{}; }
};

using Calls = std::vector<std::string>;
// Every open database gets its cache bounded at once, before anything is put.
const std::string kBoundCache = "est_db_set_cache_size 33554432 -1 -1 -1";

// Binding looks up 154 names: the full-text library's names starting at est_doc_new and ending at
// est_vector_cosine at index 152, then "free" from the run-time library last.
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
  // The freed list of each case names only the modules whose load succeeded; the calls log must
  // equal it, so no fake entry point ran.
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
    // Reset inside the loop, because SetUp runs only once for the whole test.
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
  // With the third name missing, the lookup ends there instead of going on through the other
  // names.
  fake.missingNames = {"est_doc_delete"};
  { CEstraierDb db(kFakeLoader); }
  EXPECT_EQ(fake.lookups, (Calls{"est_doc_new", "est_doc_new_from_draft", "est_doc_delete"}));
}

TEST_F(EstraierDbFake, UnloadClosesAnOpenDatabaseBeforeFreeingTheLibraries) {
  {
    CEstraierDb db(kFakeLoader);
    ASSERT_TRUE(db.Open("index"));
  }
  // The database is opened with mode 2097190, bounded, closed, and only then are the full-text
  // library and the run-time library freed, in that order.
  EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190", kBoundCache, "est_db_close", "free search library",
                               "free runtime library"}));

  // Never opened: only the two module frees are logged, with no close.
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

// Mode 2097190 is made to fail, so the fallback mode 34 is tried; a second Open on the open
// database and a second Close make no library call, and the cache is bounded only after the open
// that worked.
TEST_F(EstraierDbFake, OpenTriesAPlainWriterSecondAndOpensOnce) {
  fake.failingOpenModes = {ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB};
  CEstraierDb db(kFakeLoader);
  EXPECT_TRUE(db.Open("index"));
  EXPECT_TRUE(db.Open("index"));
  EXPECT_EQ(db.LastErrorCode(), 0);
  EXPECT_TRUE(db.Close());
  EXPECT_TRUE(db.Close());
  EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190", "est_db_open index 34", kBoundCache, "est_db_close"}));

  fake.calls.clear();
  // Both modes fail with code 5: two open calls, no cache call, and the code is kept for
  // LastErrorCode.
  fake.failingOpenModes = {ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB, ESTDBWRITER | ESTDBLCKNB};
  EXPECT_FALSE(db.Open("index"));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.LastErrorCode(), 5);
  EXPECT_EQ(fake.calls.size(), 2u);
}

// A lock failure or a damaged database is the answer: a second attempt would meet the same.
TEST_F(EstraierDbFake, OpenNeverWaitsAndStopsAtALockFailureOrADamagedDatabase) {
  // For codes 3 and 4 the log holds only the first open attempt; the fallback mode is never tried.
  for (int code : {3, 4}) {
    SCOPED_TRACE(code);
    fake = FakeLibrary{};
    fake.failingOpenModes = {ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB, ESTDBWRITER | ESTDBLCKNB};
    fake.openErrorCode = code;
    CEstraierDb db(kFakeLoader);
    EXPECT_FALSE(db.Open("index"));
    EXPECT_EQ(db.LastErrorCode(), code);
    EXPECT_EQ(fake.calls, (Calls{"est_db_open index 2097190"}));
  }
}

TEST_F(EstraierDbFake, RepairOnlyWhileClosed) {
  CEstraierDb db(kFakeLoader);
  // Repair passes options 0 and keeps the error code of each attempt, 0 after a success and 3
  // after the failure.
  EXPECT_TRUE(db.Repair("index"));
  EXPECT_EQ(db.LastErrorCode(), 0);
  fake.repairErrorCode = 3;
  EXPECT_FALSE(db.Repair("index"));
  EXPECT_EQ(db.LastErrorCode(), 3);
  EXPECT_EQ(fake.calls, (Calls{"est_db_repair index 0", "est_db_repair index 0"}));
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();
  // While open, Repair returns false without calling the library.
  EXPECT_FALSE(db.Repair("index"));
  EXPECT_TRUE(fake.calls.empty());
}

// A put the library refuses: the database's state tells a refused document from a failed database.
TEST_F(EstraierDbFake, RefusedPutIsARefusalOrAFailure) {
  struct Case {
    int error;
    int fatal;
    CEstraierDb::PutResult result;
  };
  using Put = CEstraierDb::PutResult;
  // With fatal at 0, only error codes 0, 1 and 6 count as a refused document; a non-zero fatal
  // flag or any other code, such as 3, 4, 5 or 9999, is a failed database.
  const Case cases[] = {
      {1, 0, Put::kRefused}, {0, 0, Put::kRefused}, {6, 0, Put::kRefused},   {1, 1, Put::kFailed},
      {5, 0, Put::kFailed},  {4, 0, Put::kFailed},  {9999, 0, Put::kFailed}, {3, 0, Put::kFailed},
  };
  CEstraierDb db(kFakeLoader);
  ASSERT_TRUE(db.Open("index"));
  // With the default putResult of 1 the put is stored.
  EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), Put::kStored);
  // Every put from here on is refused by the library.
  fake.putResult = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " " + std::to_string(c.fatal));
    fake.dbError = c.error;
    fake.dbFatal = c.fatal;
    EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), c.result);
    // The case after {1, 1} expects IsFatal to be false again, so the flag follows each put's own
    // check rather than sticking.
    EXPECT_EQ(db.IsFatal(), c.fatal != 0);
  }
}

TEST_F(EstraierDbFake, InformerMatchesFlushingAndClosingPrefixesIgnoringCase) {
  CEstraierDb db(kFakeLoader);
  RecordingObserver observer;
  db.SetInformer(&observer);  // closed: nothing is installed
  EXPECT_EQ(fake.informer, nullptr);
  ASSERT_TRUE(db.Open("index"));
  db.SetInformer(&observer);
  ASSERT_NE(fake.informer, nullptr);
  // Only messages starting with "flushing" or "closing", in any case, are passed on; shorter stems
  // such as "flushin" or "closin", a leading blank, the empty message and other messages are
  // dropped.
  for (const char* message :
       {"status: name=index dnum=0", "Flushing index words: dnum=1", "flush", "flushin", "closing: name=index",
        "CLOSING", "closin", "", "cleaning dispensable keys", " flushing"}) {
    fake.informer(message, fake.informerOpaque);
  }
  // A flushing message reaches the observer with stage 0, a closing message with stage 1.
  EXPECT_EQ(observer.seen, (Calls{"0 Flushing index words: dnum=1", "1 closing: name=index", "1 CLOSING"}));

  // Without an observer the messages go nowhere.
  observer.seen.clear();
  db.SetInformer(nullptr);
  // The callback the library holds is still called after the observer is removed; it only has
  // nowhere to send the message.
  fake.informer("flushing", fake.informerOpaque);
  EXPECT_TRUE(observer.seen.empty());
}

TEST_F(EstraierDbFake, PutMessageCallOrderAndRefusals) {
  CEstraierDb db(kFakeLoader);
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();
  EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\nDate: d\r\nX-Other: o\r\n\r\nbody"),
            CEstraierDb::PutResult::kStored);
  // The attributes come in a fixed order, the hidden text before the body text, and the document
  // is deleted after the put; X-Other gives no attribute.
  EXPECT_EQ(fake.calls,
            (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_add_attr @type", "est_doc_add_attr @size",
                   "est_doc_add_attr @cdate", "est_doc_add_attr @mdate", "est_doc_add_attr @title",
                   "est_doc_add_hidden_text", "est_doc_add_text", "est_db_put_doc 1", "est_doc_delete"}));

  // No document from the library: nothing else is called and the result is false.
  fake.calls.clear();
  // A null document from est_doc_new makes the put kSkipped with no further call.
  fake.docNewFails = true;
  EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new"}));

  // An exception on the way out still deletes the document.
  fake.calls.clear();
  fake.docNewFails = false;
  fake.addAttrThrows = true;
  // The exception leaves PutMessage, but est_doc_delete still runs after the throwing add_attr.
  EXPECT_THROW(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), std::runtime_error);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_delete"}));
}

TEST_F(EstraierDbFake, PutDecodedMessageCallOrderAndRefusals) {
  CEstraierDb db(kFakeLoader);
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();
  const char kMultipart[] =
      "Subject: s\r\nDate: d\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
      "--b\r\nContent-Type: application/pdf; name=a.pdf\r\n\r\n%PDF\r\n--b--\r\n";
  EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", kMultipart), CEstraierDb::PutResult::kStored);
  // The decoded put adds @content-type after @size and a second hidden text after the body text,
  // then puts with option 1 and deletes the document.
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_add_attr @type",
                               "est_doc_add_attr @size", "est_doc_add_attr @content-type", "est_doc_add_attr @cdate",
                               "est_doc_add_attr @mdate", "est_doc_add_attr @title", "est_doc_add_hidden_text",
                               "est_doc_add_text", "est_doc_add_hidden_text", "est_db_put_doc 1", "est_doc_delete"}));

  // Without a body no document is asked for.
  fake.calls.clear();
  // A text with no empty line after its header makes no call at all, not even est_doc_new.
  EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\n"), CEstraierDb::PutResult::kSkipped);
  EXPECT_TRUE(fake.calls.empty());

  // The log is still empty from the check above, so it needs no clearing before this case.
  fake.docNewFails = true;
  EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new"}));

  // An exception on the way out still deletes the document.
  fake.calls.clear();
  fake.docNewFails = false;
  fake.addAttrThrows = true;
  EXPECT_THROW(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), std::runtime_error);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_delete"}));
}

TEST_F(EstraierDbFake, SearchFolderExpressionAndConditionRelease) {
  CEstraierDb db(kFakeLoader);
  int count = -1;
  // While closed, the result is null and the count is set to 0, overwriting the -1.
  EXPECT_EQ(db.SearchFolder("Inbox", &count), nullptr);  // closed
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();

  int* ids = db.SearchFolder("Inbox", &count);
  EXPECT_EQ(count, 2);
  db.FreeMemory(ids);
  // The folder becomes an "@uri ISTRBW cvdx:" prefix condition; the condition is deleted right
  // after the search, and FreeMemory hands the ids to the run-time free.
  EXPECT_EQ(fake.calls, (Calls{"est_cond_new", "est_cond_add_attr @uri ISTRBW cvdx:Inbox", "est_db_search",
                               "est_cond_delete", "free search result"}));

  // An empty folder would match the whole index: nothing is asked of the library.
  fake.calls.clear();
  count = -1;
  // The count is still set to 0 when no condition is built.
  EXPECT_EQ(db.SearchFolder("", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(fake.calls.empty());

  fake.searchThrows = true;
  EXPECT_THROW(db.SearchFolder("Inbox", &count), std::runtime_error);
  // A throwing search still deletes the condition; that is the last call logged.
  EXPECT_EQ(fake.calls.back(), "est_cond_delete");
}
// A stuck URI: the library maps it to an id, but that id holds no document (a write cut short by a full disk).
TEST_F(EstraierDbFake, AUriIsStuckWhenItsIdHoldsNoDocument) {
  // With an unknown URI the attribute is never read; a found document's attribute is freed; an id
  // with no document is stuck and nothing is freed.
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
    // Cleared after the open, so each case's log holds only the calls IsUriStuck made.
    fake.calls.clear();
    EXPECT_EQ(db.IsUriStuck("Inbox\\1.eml"), c.stuck);
    EXPECT_EQ(fake.calls, c.calls);
  }
}
}  // namespace
