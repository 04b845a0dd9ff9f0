// A fake full-text library put in through the module loader, for the tests of the index database object: it notes
// every call and lookup in order and behaves as each test sets it to, so that a test can tell what the object asks of
// the library and when.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/estraier_db.h"

namespace estraier_db_fake {

// What the fake library and loader saw, in order, and how they should behave. Reset by every test.
struct FakeLibrary {
  // calls records each fake entry point with its arguments, and each freed module, in call order.
  // Tests compare it with an exact Calls list.
  std::vector<std::string> calls;
  // lookups records every name the loader is asked for, including names that resolve to nothing,
  // so a test can check both the binding order and where binding stopped.
  std::vector<std::string> lookups;
  // A name in this set resolves to null in either module, before any other check is made.
  std::set<std::string> missingNames;
  // When either flag is false, the matching load lambda in kFakeLoader gives null.
  bool searchLibraryLoads = true;
  bool runtimeLibraryLoads = true;
  std::vector<int> failingOpenModes;  // est_db_open gives null for these modes
  int openErrorCode = 5;              // with this error code
  // est_db_put_doc returns this value unchanged. A 0 makes the put refused, and the result then
  // turns on dbError and dbFatal.
  int putResult = 1;
  int dbError = 0;  // what est_db_error gives
  // est_db_fatal gives this value.
  int dbFatal = 0;
  int repairErrorCode = 0;  // est_db_repair fails with it when not 0
  // Each of these four flags makes the matching fake throw std::runtime_error, after it has
  // recorded its call. Tests use them to see what the object releases on the way out.
  bool closeThrows = false;
  bool docNewFails = false;
  bool addAttrThrows = false;
  bool searchThrows = false;
  int uriId = -1;              // what est_db_uri_to_id gives
  bool documentHasUri = true;  // whether est_db_get_doc_attr finds the "@uri" of that id
  // These keep what est_db_set_informer was given, so a test can call the informer itself, as the
  // library would.
  EstInformerFunc informer = nullptr;
  void* informerOpaque = nullptr;
};
// As an inline variable, this single FakeLibrary is shared by every file that includes this
// header. SetUp resets it.
inline FakeLibrary fake;

// Only the addresses of these chars matter. They give the fakes distinct, non-null handles to
// return and compare against.
inline char searchModule;  // addresses that stand for the two modules
inline char runtimeModule;
inline char databaseObject;
inline char documentObject;
inline char conditionObject;
// FakeSearch returns this array with a count of 2, and FakeFree compares pointers with its address
// to tell a freed search result from any other free.
inline int searchResult[2] = {7, 9};

// The open is recorded with its name and mode. It then fails with openErrorCode for any mode
// listed in failingOpenModes. For example, with only the first mode listed, the first attempt
// returns null and the second succeeds.
inline ESTDB* FakeDbOpen(const char* name, int mode, int* ecp) {
  fake.calls.push_back(std::string("est_db_open ") + name + " " + std::to_string(mode));
  for (int failing : fake.failingOpenModes) {
    if (failing == mode) {
      *ecp = fake.openErrorCode;
      return nullptr;
    }
  }
  return reinterpret_cast<ESTDB*>(&databaseObject);
}
inline int FakeDbClose(ESTDB*, int*) {
  fake.calls.push_back("est_db_close");
  // The close is recorded before it throws, so est_db_close still shows in calls when closeThrows
  // is set.
  if (fake.closeThrows) throw std::runtime_error("close");
  return 1;
}
inline void FakeSetInformer(ESTDB*, EstInformerFunc func, void* opaque) {
  fake.calls.push_back("est_db_set_informer");
  fake.informer = func;
  fake.informerOpaque = opaque;
}
inline ESTDOC* FakeDocNew() {
  fake.calls.push_back("est_doc_new");
  return fake.docNewFails ? nullptr : reinterpret_cast<ESTDOC*>(&documentObject);
}
inline void FakeDocDelete(ESTDOC*) { fake.calls.push_back("est_doc_delete"); }
inline void FakeDocAddAttr(ESTDOC*, const char* name, const char*) {
  fake.calls.push_back(std::string("est_doc_add_attr ") + name);
  // The call is recorded before the throw, so a test can check that est_doc_delete follows it.
  if (fake.addAttrThrows) throw std::runtime_error("attr");
}
inline void FakeDocAddText(ESTDOC*, const char*) { fake.calls.push_back("est_doc_add_text"); }
inline void FakeDocAddHiddenText(ESTDOC*, const char*) { fake.calls.push_back("est_doc_add_hidden_text"); }
inline int FakePutDoc(ESTDB*, ESTDOC*, int options) {
  fake.calls.push_back("est_db_put_doc " + std::to_string(options));
  return fake.putResult;
}
inline void FakeSetCacheSize(ESTDB*, size_t size, int anum, int tnum, int rnum) {
  fake.calls.push_back("est_db_set_cache_size " + std::to_string(size) + " " + std::to_string(anum) + " " +
                       std::to_string(tnum) + " " + std::to_string(rnum));
}
inline int FakeDbError(ESTDB*) { return fake.dbError; }
inline int FakeDbFatal(ESTDB*) { return fake.dbFatal; }
// Repair succeeds only when repairErrorCode is 0. A value of 3, for example, writes 3 through ecp
// and returns 0.
inline int FakeDbRepair(const char* name, int options, int* ecp) {
  fake.calls.push_back(std::string("est_db_repair ") + name + " " + std::to_string(options));
  *ecp = fake.repairErrorCode;
  return fake.repairErrorCode == 0;
}
inline ESTCOND* FakeCondNew() {
  fake.calls.push_back("est_cond_new");
  return reinterpret_cast<ESTCOND*>(&conditionObject);
}
inline void FakeCondDelete(ESTCOND*) { fake.calls.push_back("est_cond_delete"); }
inline void FakeCondAddAttr(ESTCOND*, const char* expression) {
  fake.calls.push_back(std::string("est_cond_add_attr ") + expression);
}
inline int* FakeSearch(ESTDB*, ESTCOND*, int* count, CBMAP*) {
  fake.calls.push_back("est_db_search");
  // The search is recorded before the throw, so the test can check that est_cond_delete comes
  // after it.
  if (fake.searchThrows) throw std::runtime_error("search");
  *count = 2;
  return searchResult;
}
// est_db_get_doc_attr returns this buffer for any id and name while documentHasUri is set.
// FakeFree only records it as "free other".
inline char storedUri[] = "cvdx:Inbox\\1.eml";
inline int FakeUriToId(ESTDB*, const char* uri) {
  fake.calls.push_back(std::string("est_db_uri_to_id ") + uri);
  return fake.uriId;
}
inline char* FakeGetDocAttr(ESTDB*, int id, const char* name) {
  fake.calls.push_back("est_db_get_doc_attr " + std::to_string(id) + " " + name);
  return fake.documentHasUri ? storedUri : nullptr;
}
// Nothing is released here. The fake only records which kind of pointer came back.
inline void FakeFree(void* memory) {
  fake.calls.push_back(memory == searchResult ? "free search result" : "free other");
}
// Any search-library name that Fakes() lacks resolves to this no-op. The binding therefore sees a
// non-null address for every name unless missingNames lists it.
inline void Unused() {}

// The map is a function-local static, built on first use and then shared by every lookup.
inline const std::map<std::string, void*>& Fakes() {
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

// The first two lambdas load the search and runtime libraries, the third looks up a name in a
// module, and the fourth frees a module.
inline const CModuleLoader kFakeLoader{
    [] { return fake.searchLibraryLoads ? static_cast<ModuleHandle>(&searchModule) : nullptr; },
    [] { return fake.runtimeLibraryLoads ? static_cast<ModuleHandle>(&runtimeModule) : nullptr; },
    [](ModuleHandle module, const char* name) -> void* {
      // Every lookup is recorded first, even one that then fails.
      fake.lookups.push_back(name);
      if (fake.missingNames.count(name)) return nullptr;
      // The runtime module supplies only "free". Any other name asked of it gives null.
      if (module == &runtimeModule) return std::string(name) == "free" ? reinterpret_cast<void*>(&FakeFree) : nullptr;
      auto found = Fakes().find(name);
      return found != Fakes().end() ? found->second : reinterpret_cast<void*>(&Unused);
    },
    [](ModuleHandle module) {
      // Each free records which module it was, so tests can check that only loaded modules are
      // freed, and in what order.
      fake.calls.push_back(module == &searchModule ? "free search library" : "free runtime library");
    },
};

class EstraierDbFake : public ::testing::Test {
 protected:
  // A fresh FakeLibrary clears both the records and the settings. Tests that run several cases
  // reassign it themselves between cases.
  void SetUp() override { fake = FakeLibrary{}; }
};

using Calls = std::vector<std::string>;
// Every open database gets its cache bounded at once, before anything is put.
inline const std::string kBoundCache = "est_db_set_cache_size 33554432 -1 -1 -1";

}  // namespace estraier_db_fake
