// Database entry points that the stand-in implements: open and close, storing, removing and reading documents,
// flushing, counting, iterating and the informer.
#include "database.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

#include "c_memory.h"
#include "document.h"
#include "exports.h"
#include "index/md5.h"

using namespace estraier_standin;

namespace {

// Tells the informer the stage and the database's figures, in the library's form.
void Inform(ESTDB* db, const char* stage) {
  if (!db->informer) return;
  const DocumentStore& store = *db->store;
  char message[1024];
  std::snprintf(message, sizeof message, "%s: name=%s dnum=%d wnum=%d fsiz=%.0f crnum=%d csiz=%.0f dknum=%d", stage,
                db->name.c_str(), static_cast<int>(store.documentCount()), static_cast<int>(store.wordCount()),
                static_cast<double>(store.logSize()), static_cast<int>(store.pendingWordCount()),
                static_cast<double>(store.pendingSize()), store.removedSinceFlush());
  db->informer(message, db->informerOpaque);
}

bool RefuseReader(ESTDB* db) {
  if (db->store->writer()) return false;
  db->ecode = kErrorAccess;
  return true;
}

// A handle that met a fatal error refuses to write anything more; its error code stays that of the failure.
bool RefuseFatal(ESTDB* db) { return db->fatal; }

void Fail(ESTDB* db, int ecode) {
  db->ecode = ecode;
  db->fatal = true;
}

// A write of the database failed: the library reports a full disk as a database problem, and the stand-in any
// other failure of the file system as an I/O problem.
void FailWrite(ESTDB* db) { Fail(db, db->store->outOfSpace() ? kErrorDatabase : kErrorIo); }

// The faults that tests ask for (README): ESTRAIER_STANDIN_FAIL_AFTER_PUTS=N lets N puts of each writer's handle
// succeed and fails every later one as a full disk would (leaving no URI stuck);
// ESTRAIER_STANDIN_REFUSE_URI=text refuses the put of a document whose URI holds text as an invalid document.
void ReadFaultsFromEnvironment(ESTDB* db) {
  if (const char* after = std::getenv("ESTRAIER_STANDIN_FAIL_AFTER_PUTS"); after && *after) {
    char* end = nullptr;
    const long count = std::strtol(after, &end, 10);
    if (*end == '\0' && count >= 0) db->putsBeforeFailure = count;
  }
  if (const char* refused = std::getenv("ESTRAIER_STANDIN_REFUSE_URI")) db->refusedUriPart = refused;
}

// What a flush of words costs the real library on a large index (seconds, whatever the number of new words),
// for measuring the callers' stalls (README): ESTRAIER_STANDIN_FLUSH_DELAY_MS=ms makes every flush or close that
// has words to write wait that long, on a database of at least ESTRAIER_STANDIN_FLUSH_DELAY_DOCS documents (10,000
// when not given). Read at each flush, so that a test may set it for one program only.
long EnvironmentNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  return *end == '\0' && number >= 0 ? number : fallback;
}

void WaitAsLargeIndex(const DocumentStore& store) {
  const long delay = EnvironmentNumber("ESTRAIER_STANDIN_FLUSH_DELAY_MS", 0);
  if (delay <= 0) return;
  if (static_cast<long>(store.documentCount()) < EnvironmentNumber("ESTRAIER_STANDIN_FLUSH_DELAY_DOCS", 10000)) return;
#if defined(_WIN32)
  Sleep(static_cast<DWORD>(delay));
#else
  const timespec wait{delay / 1000, (delay % 1000) * 1000000L};
  nanosleep(&wait, nullptr);
#endif
}

void WaitAsLargeIndexFlush(const DocumentStore& store) {
  if (store.pendingWordCount() > 0) WaitAsLargeIndex(store);
}

bool Flush(ESTDB* db, int max) {
  Inform(db, "flushing index words");
  WaitAsLargeIndexFlush(*db->store);
  db->store->FlushWords(max);
  Inform(db, "cleaning dispensable keys");
  if (!db->store->Commit()) {
    FailWrite(db);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

const char* est_err_msg(int ecode) {
  switch (ecode) {
    case kErrorNone:
      return "no error";
    case kErrorInvalid:
      return "invalid argument";
    case kErrorAccess:
      return "access forbidden";
    case kErrorLock:
      return "lock failure";
    case kErrorDatabase:
      return "database problem";
    case kErrorIo:
      return "I/O problem";
    case kErrorNoItem:
      return "no item found";
    case kErrorMisc:
      return "miscellaneous";
    default:
      return "unknown error";
  }
}

ESTDB* est_db_open(const char* name, int omode, int* ecp) {
  int ecode = kErrorInvalid;
  ESTDB* db = nullptr;
  if (name) {
    OpenMode mode;
    mode.writer = (omode & ESTDBWRITER) != 0;
    mode.create = (omode & ESTDBCREAT) != 0;
    mode.noWait = (omode & ESTDBLCKNB) != 0;
    mode.noLock = (omode & ESTDBNOLCK) != 0;
    auto store = DocumentStore::Open(name, mode, ecode);
    if (store) {
      db = new (std::nothrow) ESTDB;
      if (db) {
        db->name = name;
        db->store = std::move(store);
        if (mode.writer) ReadFaultsFromEnvironment(db);
      } else {
        ecode = kErrorMisc;
      }
    }
  }
  if (ecp) *ecp = db ? kErrorNone : ecode;
  return db;
}

int est_db_close(ESTDB* db, int* ecp) {
  if (!db) {
    if (ecp) *ecp = kErrorInvalid;
    return 0;
  }
  bool ok = !db->fatal;
  DocumentStore& store = *db->store;
  if (ok && store.writer()) {
    if (store.pendingWordCount() > 0 || store.pendingSize() > 0) ok = Flush(db, -1);
  }
  Inform(db, "closing");
  // Compaction is the stand-in's own housekeeping, which the library's close does not do: one that fails (for lack
  // of room, say) leaves the committed database as it was and is tried again at a later close.
  if (ok && store.CompactionWorthwhile()) store.Compact(false);
  // A writer that failed leaves its mark: the database stays unusable until est_db_repair, as after a kill.
  if (ok && !store.MarkClosed()) ok = false;
  if (ecp) *ecp = ok ? kErrorNone : (db->fatal ? db->ecode : kErrorIo);
  delete db;  // the handle and its lock are released whatever happened
  return ok;
}

int est_db_error(ESTDB* db) { return db ? db->ecode : kErrorInvalid; }

int est_db_fatal(ESTDB* db) { return db && db->fatal; }

int est_db_repair(const char* name, int, int* ecp) {
  int ecode = kErrorInvalid;
  const bool ok = name && DocumentStore::Repair(name, ecode);
  if (ecp) *ecp = ok ? kErrorNone : ecode;
  return ok;
}

int est_db_flush(ESTDB* db, int max) {
  if (!db || RefuseReader(db) || RefuseFatal(db)) return 0;
  return Flush(db, max);
}

int est_db_sync(ESTDB* db) {
  if (!db || RefuseReader(db) || RefuseFatal(db)) return 0;
  if (db->store->Commit()) return 1;
  FailWrite(db);
  return 0;
}

int est_db_optimize(ESTDB* db, int) {
  if (!db || RefuseReader(db) || RefuseFatal(db)) return 0;
  if (db->store->Compact(true)) return 1;
  FailWrite(db);
  return 0;
}

int est_db_put_doc(ESTDB* db, ESTDOC* doc, int options) {
  if (!db) return 0;
  if (RefuseReader(db) || RefuseFatal(db)) return 0;
  if (!doc || !doc->attrs.count("@uri")) {
    db->ecode = kErrorInvalid;
    return 0;
  }
  if (!db->refusedUriPart.empty() && doc->attrs["@uri"].find(db->refusedUriPart) != std::string::npos) {
    db->ecode = kErrorInvalid;
    return 0;
  }
  if (db->store->IsStuck(doc->attrs["@uri"])) {
    // The library fails to remove the document that the URI names before it stores the new one; the handle goes on.
    db->ecode = (options & ESTPDCLEAN) ? kErrorDatabase : kErrorNoItem;
    return 0;
  }
  if (db->putsBeforeFailure == 0) {
    Fail(db, kErrorDatabase);
    return 0;
  }
  if (db->putsBeforeFailure > 0) --db->putsBeforeFailure;
  auto attrs = doc->attrs;
  if (!attrs.count("@digest")) attrs["@digest"] = Md5Hex(DigestedText(*doc));
  const int id = db->store->Put(std::move(attrs), doc->texts.items, doc->hiddenTexts, (options & ESTPDCLEAN) != 0);
  if (id == 0) {
    FailWrite(db);
    return 0;
  }
  doc->id = id;
  return 1;
}

// Merging puts every live document of the named database into this one, in the order of its URIs, under new ids; a
// document of the same URI is removed first without cleaning its words (so phrases still find it until an
// optimisation), whatever its digest. The named database is read, not changed. On a large index the library's merge
// costs about what a flush does, before the close's own flush (ESTRAIER_STANDIN_FLUSH_DELAY_MS).
int est_db_merge(ESTDB* db, const char* name, int) {
  if (!db || RefuseReader(db) || RefuseFatal(db)) return 0;
  if (!name) {
    db->ecode = kErrorInvalid;
    return 0;
  }
  int ecode = kErrorNone;
  const auto source = DocumentStore::Open(name, OpenMode{false, false, true, false}, ecode);
  if (!source) {
    db->ecode = ecode;
    return 0;
  }
  Inform(db, "merging");
  if (source->documentCount() > 0) WaitAsLargeIndex(*db->store);
  for (const int id : source->IdsInUriOrder()) {
    ESTDOC doc;
    if (!source->HoldsDocument(id)) continue;  // a stuck URI's id
    if (!source->Read(id, doc)) {
      db->ecode = kErrorDatabase;
      return 0;
    }
    if (db->store->IsStuck(doc.attrs["@uri"])) {
      db->ecode = kErrorDatabase;
      return 0;
    }
    if (auto replaced = db->store->IdOfUri(doc.attrs["@uri"])) db->store->Remove(*replaced, false);
    if (db->store->Put(std::move(doc.attrs), doc.texts.items, doc.hiddenTexts, false) == 0) {
      FailWrite(db);
      return 0;
    }
  }
  return 1;
}

int est_db_out_doc(ESTDB* db, int id, int options) {
  if (!db || RefuseReader(db) || RefuseFatal(db)) return 0;
  const bool removed = db->store->Remove(id, (options & ESTODCLEAN) != 0);
  if (db->store->writeFailed()) {
    FailWrite(db);
    return 0;
  }
  if (removed) return 1;
  db->ecode = kErrorNoItem;
  return 0;
}

ESTDOC* est_db_get_doc(ESTDB* db, int id, int) {
  if (!db) return nullptr;
  ESTDOC* doc = new (std::nothrow) ESTDOC;
  if (doc && db->store->Read(id, *doc)) return doc;
  delete doc;
  db->ecode = kErrorNoItem;
  return nullptr;
}

char* est_db_get_doc_attr(ESTDB* db, int id, const char* name) {
  if (!db || !name) return nullptr;
  if (auto value = db->store->Attribute(id, name)) return MallocCopy(*value);
  db->ecode = kErrorNoItem;
  return nullptr;
}

int est_db_uri_to_id(ESTDB* db, const char* uri) {
  if (!db || !uri) return -1;
  if (auto id = db->store->IdOfUri(uri)) return *id;
  db->ecode = kErrorNoItem;
  return -1;
}

const char* est_db_name(ESTDB* db) { return db ? db->name.c_str() : nullptr; }

int est_db_doc_num(ESTDB* db) { return db ? static_cast<int>(db->store->documentCount()) : 0; }

int est_db_word_num(ESTDB* db) { return db ? static_cast<int>(db->store->wordCount()) : 0; }

double est_db_size(ESTDB* db) { return db ? static_cast<double>(db->store->logSize()) : 0.0; }

void est_db_set_informer(ESTDB* db, EstInformerFunc func, void* opaque) {
  if (!db) return;
  db->informer = func;
  db->informerOpaque = opaque;
  Inform(db, "status");
}

void est_db_set_ecode(ESTDB* db, int ecode) {
  if (db) db->ecode = ecode;
}

// The walk goes over the URIs in byte order, from the first one above prev, as the library walks its table of URIs.
int est_db_iter_init(ESTDB* db, const char* prev) {
  if (!db) return 0;
  const std::string after = prev ? prev : "";
  db->iteration = db->store->IdsInUriOrder(prev ? &after : nullptr);
  db->iterationNext = 0;
  return 1;
}

int est_db_iter_next(ESTDB* db) {
  if (!db) return -1;
  if (db->iterationNext >= db->iteration.size()) {
    db->ecode = kErrorNoItem;
    return 0;
  }
  return db->iteration[db->iterationNext++];
}

}  // extern "C"
