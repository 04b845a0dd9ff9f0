// What the tests of the stand-in library itself share: owners of its handles, and short ways to open, put, read and
// search.
#pragma once

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exports.h"

namespace standin_test {

constexpr int kCreatingWriter = ESTDBWRITER | ESTDBCREAT | ESTDBLARGE;

// Closes the handle and drops the error code, so a DbPtr that goes out of scope never reports a
// failed close; tests that need that result call est_db_close on release() themselves.
struct DbCloser {
  void operator()(ESTDB* db) const {
    int ecode;
    est_db_close(db, &ecode);
  }
};
using DbPtr = std::unique_ptr<ESTDB, DbCloser>;
struct DocDeleter {
  void operator()(ESTDOC* doc) const { est_doc_delete(doc); }
};
using DocPtr = std::unique_ptr<ESTDOC, DocDeleter>;

// The library's code is copied out whether the open succeeds or not, so a caller can check why an
// open was refused; a null handle becomes an empty DbPtr that tests use as false.
inline DbPtr Open(const std::string& path, int mode = kCreatingWriter, int* ecode = nullptr) {
  int code = -1;
  DbPtr db(est_db_open(path.c_str(), mode, &code));
  if (ecode) *ecode = code;
  return db;
}

// Builds a throwaway document with @uri, a @title only when one is given, and one text, then
// stores it with ESTPDCLEAN. The document is deleted on return either way, and any nonzero result
// from est_db_put_doc counts as success.
inline bool Put(ESTDB* db, const std::string& uri, const std::string& text, const std::string& title = {}) {
  DocPtr doc(est_doc_new());
  est_doc_add_attr(doc.get(), "@uri", uri.c_str());
  if (!title.empty()) est_doc_add_attr(doc.get(), "@title", title.c_str());
  est_doc_add_text(doc.get(), text.c_str());
  return est_db_put_doc(db, doc.get(), ESTPDCLEAN) != 0;
}

// A missing attribute reads as "(null)", so an expectation still compares strings. The library's
// copy is freed once it is copied.
inline std::string Attribute(ESTDB* db, int id, const char* name) {
  char* value = est_db_get_doc_attr(db, id, name);
  std::string copy = value ? value : "(null)";
  std::free(value);
  return copy;
}

// Each entry of attrs is added as an attribute expression, and a null phrase leaves the phrase
// unset. Results come back as a set of @uri values, so hit order and duplicate URIs are lost.
inline std::set<std::string> Search(ESTDB* db, const std::vector<std::string>& attrs, const char* phrase = nullptr) {
  ESTCOND* cond = est_cond_new();
  for (const auto& expression : attrs) est_cond_add_attr(cond, expression.c_str());
  if (phrase) est_cond_set_phrase(cond, phrase);
  int count = 0;
  int* ids = est_db_search(db, cond, &count, nullptr);
  est_cond_delete(cond);
  std::set<std::string> uris;
  for (int i = 0; i < count; ++i) uris.insert(Attribute(db, ids[i], "@uri"));
  std::free(ids);
  return uris;
}

// Sets an environment variable (a fault asked of the library, standins/estraier/README.md) for the owner's lifetime.
class EnvironmentVariable {
 public:
  // Any earlier value is overwritten, and the destructor unsets the variable rather than restoring
  // it. Only the caller's pointer is kept, so the name must outlive this object.
  EnvironmentVariable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~EnvironmentVariable() { unsetenv(name_); }

 private:
  const char* name_;
};

}  // namespace standin_test
