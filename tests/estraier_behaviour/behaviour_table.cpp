// The behaviour of the full-text library that the plug-in relies on, as one table of cases. It runs against any
// build of the library (ESTRAIER_LIBRARY), so it uses only the library's published entry points and checks only
// what the library is known to do. Texts handed to the library are UTF-8.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "behaviour_case.h"

#include <sys/stat.h>
#if defined(_WIN32)
#include <direct.h>
// On Windows _mkdir takes no mode; elsewhere the folder is made with mode 0755.
#define MAKE_DIRECTORY(path) _mkdir(path)
#else
#define MAKE_DIRECTORY(path) mkdir(path, 0755)
#endif

namespace {

#if defined(_WIN32)
constexpr const char* kSeparator = "\\";
#else
constexpr const char* kSeparator = "/";
#endif

// False both when stat fails and when the path exists but is not a directory.
bool DirectoryExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFDIR);
}

// Opens a database of the case's scratch folder as the plug-in does; checks that it opened.
ESTDB* OpenCreating(CaseContext& ctx, const std::string& name) {
  // Reopening an existing name with the creating mode keeps its documents, which
  // CloseKeepsTheDocumentsForTheNextOpen relies on; the error code is not looked at.
  int ecode = -1;
  ESTDB* db = ctx.lib.est_db_open(ctx.Path(name).c_str(), kCreatingWriter, &ecode);
  CASE_CHECK(ctx, db != nullptr);
  return db;
}

// --- binding -------------------------------------------------------------------------------------------------------

void ExportsEveryEntryPoint(CaseContext& ctx) {
  // Joining the names makes a failure print exactly which entry points the build lacks; the
  // expected value is an empty string.
  std::string missing;
  for (const auto& name : ctx.lib.missingNames) missing += " " + name;
  CASE_CHECK_EQ(ctx, missing, std::string());
}

// --- opening and closing ---------------------------------------------------------------------------------------------

void OpenCreatesTheDatabaseDirectory(CaseContext& ctx) {
  // Starts at -1 so the check below proves the open really wrote 0.
  int ecode = -1;
  ESTDB* db = ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode);
  // Wrapped before the check, so the handle is owned from here on whether or not the next check
  // passes.
  Database database(ctx.lib, db);
  if (!CASE_CHECK(ctx, db != nullptr)) return;
  CASE_CHECK_EQ(ctx, ecode, 0);
  CASE_CHECK(ctx, DirectoryExists(ctx.Path("index")));
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db), 0);
  // Close reports its own error code, expected to be 0 as well.
  int closeCode = -1;
  CASE_CHECK(ctx, database.Close(&closeCode) != 0);
  CASE_CHECK_EQ(ctx, closeCode, 0);
  // Once created, the database opens as a plain writer too (the plug-in's second attempt).
  Database again(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), ESTDBWRITER, &ecode));
  CASE_CHECK(ctx, again.get() != nullptr);
}

void OpenFailsWithIoErrorWhenTheParentIsMissing(CaseContext& ctx) {
  // Two levels below the scratch folder; the parent "missing" is never made, so the creating open
  // has nowhere to put "index".
  const std::string path = ctx.Path("missing") + kSeparator + "index";
  int ecode = -1;
  ESTDB* db = ctx.lib.est_db_open(path.c_str(), kCreatingWriter, &ecode);
  Database database(ctx.lib, db);
  CASE_CHECK(ctx, db == nullptr);
  CASE_CHECK_EQ(ctx, ecode, 5);
  // A failed open must not leave the parent folder behind either.
  CASE_CHECK(ctx, !DirectoryExists(ctx.Path("missing")));
}

// Without ESTDBCREAT: a folder that holds no database is a database problem, a missing folder an I/O problem, to
// writers and readers alike.
void OpenWithoutCreatingTellsAMissingFolderFromAnEmptyOne(CaseContext& ctx) {
  const std::string empty = ctx.Path("empty");
  // The result is not checked; an empty folder that already exists serves the case just as well.
  MAKE_DIRECTORY(empty.c_str());
  const std::string missing = ctx.Path("missing");
  for (int mode : {ESTDBWRITER, ESTDBREADER}) {
    // Four opens in all: each mode against the empty folder, expecting 4, and against the missing
    // one, expecting 5.
    for (const auto& [path, expected] : {std::pair{empty, 4}, std::pair{missing, 5}}) {
      int ecode = -1;
      ESTDB* db = ctx.lib.est_db_open(path.c_str(), mode, &ecode);
      Database database(ctx.lib, db);
      CASE_CHECK(ctx, db == nullptr);
      // On a wrong code, a second failure names the path and mode that produced it.
      if (!CASE_CHECK_EQ(ctx, ecode, expected))
        ctx.Check(false, (path + " mode " + std::to_string(mode)).c_str(), __FILE__, __LINE__);
    }
  }
  CASE_CHECK(ctx, !DirectoryExists(missing));
}

void CloseKeepsTheDocumentsForTheNextOpen(CaseContext& ctx) {
  {
    Database db(ctx.lib, OpenCreating(ctx, "index"));
    if (!db) return;
    PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {{"@title", "first"}}, {"one two three"}, {}});
    PutDocument(ctx, db.get(), {"cvdx:Inbox:2", {}, {"four five"}, {}});
    // Flushing first means the words are counted when the database is reopened, as the word count
    // check below needs.
    ctx.lib.est_db_flush(db.get(), -1);
    CASE_CHECK(ctx, db.Close() != 0);
  }
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 2);
  CASE_CHECK(ctx, ctx.lib.est_db_word_num(db.get()) > 0);
  // The prefix expression matches every stored URI, so this lists all documents that survived the
  // reopen.
  CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}),
                (std::set<std::string>{"cvdx:Inbox:1", "cvdx:Inbox:2"}));
  std::string title;
  CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), ctx.lib.est_db_uri_to_id(db.get(), "cvdx:Inbox:1"), "@title", title));
  CASE_CHECK_EQ(ctx, title, std::string("first"));
}

// --- storing and removing ------------------------------------------------------------------------------------------

void PutRefusesADocumentWithoutUri(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  // An empty spec URI means BuildDocument adds no @uri at all.
  Document doc(ctx.lib, BuildDocument(ctx.lib, {"", {{"@title", "no uri"}}, {"some text"}, {}}));
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_put_doc(db.get(), doc.get(), ESTPDCLEAN), 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 0);
}

void PutOfAStoredUriReplacesTheDocumentUnderAHigherId(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  const int first = PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {{"@title", "old"}}, {"old text"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:Inbox:2", {}, {"other"}, {}});
  // Different texts under the same URI, so this is a replacement rather than an in-place edit.
  const int second = PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {{"@title", "new"}}, {"new text"}, {}});
  CASE_CHECK(ctx, second > first);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 2);
  std::string value;
  // The old id no longer reads back, and removing it again fails with error code 6.
  CASE_CHECK(ctx, !StoredAttribute(ctx, db.get(), first, "@uri", value));
  CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), second, "@title", value));
  CASE_CHECK_EQ(ctx, value, std::string("new"));
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_out_doc(db.get(), first, ESTODCLEAN), 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 6);
  // Only the new document is found under the URI.
  CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), {"@uri STREQ cvdx:Inbox:1"}), (std::set<std::string>{"cvdx:Inbox:1"}));
}

void IdsArePositiveAndIncreaseWithEveryPut(CaseContext& ctx) {
  int previous = 0;
  // previous carries over between rounds, so the first id after reopening must exceed the last one
  // of the round before.
  for (int round = 0; round < 2; ++round) {  // also across a close and a new open
    Database db(ctx.lib, OpenCreating(ctx, "index"));
    if (!db) return;
    for (int i = 0; i < 4; ++i) {
      // URIs are distinct across rounds: cvdx:F:0 to cvdx:F:3, then cvdx:F:10 to cvdx:F:13.
      const int id = PutDocument(ctx, db.get(), {"cvdx:F:" + std::to_string(round * 10 + i), {}, {"text"}, {}});
      CASE_CHECK(ctx, id > previous);
      previous = id;
    }
    // A removed id is not handed out again.
    CASE_CHECK(ctx, ctx.lib.est_db_out_doc(db.get(), previous, ESTODCLEAN) != 0);
    CASE_CHECK(ctx, db.Close() != 0);
  }
}

void OutDocRemovesADocumentOnce(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  const int id = PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {}, {"text"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:Inbox:2", {}, {"text"}, {}});
  CASE_CHECK(ctx, ctx.lib.est_db_out_doc(db.get(), id, ESTODCLEAN) != 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 1);
  std::string value;
  CASE_CHECK(ctx, !StoredAttribute(ctx, db.get(), id, "@uri", value));
  // A second removal of the same id fails, and so does an id never handed out; both leave error
  // code 6.
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_out_doc(db.get(), id, ESTODCLEAN), 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 6);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_out_doc(db.get(), 987654, ESTODCLEAN), 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 6);
  // Only the document that was not removed remains.
  CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}), (std::set<std::string>{"cvdx:Inbox:2"}));
}

void GetDocAttrReturnsAFreshCopyOrNull(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  const int id = PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {}, {"text"}, {}});
  LibraryText first(ctx.lib, ctx.lib.est_db_get_doc_attr(db.get(), id, "@uri"));
  LibraryText second(ctx.lib, ctx.lib.est_db_get_doc_attr(db.get(), id, "@uri"));
  // Two reads of one attribute give two distinct buffers, each released by its own LibraryText.
  CASE_CHECK(ctx, first.get() && second.get() && first.get() != second.get());
  CASE_CHECK_EQ(ctx, first.str(), std::string("cvdx:Inbox:1"));
  LibraryText missingName(ctx.lib, ctx.lib.est_db_get_doc_attr(db.get(), id, "@nothing"));
  CASE_CHECK(ctx, missingName.get() == nullptr);
  // An id 1000 past the only stored one reads as null, just like an unknown attribute name.
  LibraryText unknownId(ctx.lib, ctx.lib.est_db_get_doc_attr(db.get(), id + 1000, "@uri"));
  CASE_CHECK(ctx, unknownId.get() == nullptr);
}

void StoredDocumentsCarryIdAndDigest(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  const int a = PutDocument(ctx, db.get(), {"cvdx:a", {}, {"Hello world"}, {}});
  const int b = PutDocument(ctx, db.get(), {"cvdx:b", {}, {"Hello world"}, {}});
  const int c = PutDocument(ctx, db.get(), {"cvdx:c", {}, {"Something else"}, {}});
  // Same words as cvdx:a but split into two texts and with hidden texts, so its digest differs.
  const int d = PutDocument(ctx, db.get(), {"cvdx:d", {}, {"Hello", "world"}, {"hidden", "text"}});
  std::string id, digestA, digestB, digestC, digestD;
  CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), a, "@id", id));
  CASE_CHECK_EQ(ctx, id, std::to_string(a));
  CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), a, "@digest", digestA));
  // Only the first read is checked; the others are compared by value below, where an absent digest
  // would fail.
  StoredAttribute(ctx, db.get(), b, "@digest", digestB);
  StoredAttribute(ctx, db.get(), c, "@digest", digestC);
  StoredAttribute(ctx, db.get(), d, "@digest", digestD);
  // The MD5, in hexadecimal, of each text followed by a line feed ("Hello world\n")...
  CASE_CHECK_EQ(ctx, digestA, std::string("f0ef7081e1539ac00ef5b761b4fb01b3"));
  CASE_CHECK_EQ(ctx, digestB, digestA);
  // Different text gives a different digest of the same 32-character length.
  CASE_CHECK(ctx, digestC != digestA && digestC.size() == 32);
  // ... then a tab, the hidden texts joined by a space and a line feed ("Hello\nworld\n\thidden text\n").
  CASE_CHECK_EQ(ctx, digestD, std::string("ebc0c930e98a61a58d5b5725f106d204"));
}

// --- counting and the informer ---------------------------------------------------------------------------------------

void WordsAreCountedAfterAFlushDocumentsAtOnce(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  PutDocument(ctx, db.get(), {"cvdx:1", {}, {"apple banana cherry"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:2", {}, {"damson elderberry"}, {}});
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 2);
  // Documents count at once, but words only after a flush: zero here with two documents put.
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_word_num(db.get()), 0);
  ctx.lib.est_db_flush(db.get(), -1);
  const int afterFirstFlush = ctx.lib.est_db_word_num(db.get());
  CASE_CHECK(ctx, afterFirstFlush > 0);
  PutDocument(ctx, db.get(), {"cvdx:3", {}, {"fig grape honeydew kiwi lemon mango"}, {}});
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 3);
  // The third document's new words stay uncounted until the next flush raises the count.
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_word_num(db.get()), afterFirstFlush);
  ctx.lib.est_db_flush(db.get(), -1);
  CASE_CHECK(ctx, ctx.lib.est_db_word_num(db.get()) > afterFirstFlush);
}

// opaque is the message vector handed to est_db_set_informer; a null message is recorded as
// "(null)" so the vector stays in step with the calls.
void ESTRAIER_CALL RecordInformation(const char* message, void* opaque) {
  static_cast<std::vector<std::string>*>(opaque)->push_back(message ? message : "(null)");
}

// Splits "<stage>: name=<db> dnum=<n> wnum=<n> fsiz=<n> crnum=<n> csiz=<n> dknum=<n>"; false if not of that form.
bool ParseInformation(const std::string& message, std::string& stage, std::string& name, long long& dnum) {
  // Example: "status: name=/s/index dnum=1 wnum=0 ..." gives stage "status", and name runs from
  // colon + 7 (the length of ": name=") up to " dnum=", giving "/s/index".
  size_t colon = message.find(": name=");
  if (colon == std::string::npos) return false;
  stage = message.substr(0, colon);
  size_t fields = message.find(" dnum=", colon);
  if (fields == std::string::npos) return false;
  name = message.substr(colon + 7, fields - colon - 7);
  long long wnum, fsiz, crnum, csiz, dknum;
  char rest = 0;
  // All six numbers must convert; if any character follows dknum, %c matches as well, got becomes
  // 7 and the message is refused.
  int got = std::sscanf(message.c_str() + fields, " dnum=%lld wnum=%lld fsiz=%lld crnum=%lld csiz=%lld dknum=%lld%c",
                        &dnum, &wnum, &fsiz, &crnum, &csiz, &dknum, &rest);
  return got == 6;
}

void InformerReportsStatusFlushingCleaningAndClosing(CaseContext& ctx) {
  std::vector<std::string> messages;
  const std::string path = ctx.Path("index");
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  PutDocument(ctx, db.get(), {"cvdx:1", {}, {"one"}, {}});
  // Setting the informer sends one status message at once, which the size check below expects.
  ctx.lib.est_db_set_informer(db.get(), RecordInformation, &messages);
  if (!CASE_CHECK(ctx, messages.size() == 1)) return;
  std::string stage, name;
  long long dnum = -1;
  CASE_CHECK(ctx, ParseInformation(messages[0], stage, name, dnum));
  CASE_CHECK_EQ(ctx, stage, std::string("status"));
  // The name reported is the path the database was opened with.
  CASE_CHECK_EQ(ctx, name, path);
  CASE_CHECK_EQ(ctx, dnum, 1LL);

  const int removed = PutDocument(ctx, db.get(), {"cvdx:2", {}, {"two words"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:3", {}, {"three more words"}, {}});
  // Removing a document before the flush gives it dispensable keys to clean, so both stages appear
  // in the messages.
  ctx.lib.est_db_out_doc(db.get(), removed, ESTODCLEAN);
  messages.clear();
  ctx.lib.est_db_flush(db.get(), -1);
  std::set<std::string> flushStages;
  for (const auto& message : messages) {
    // Every message during the flush must have the parsed form, not just the two stages looked
    // for.
    CASE_CHECK(ctx, ParseInformation(message, stage, name, dnum));
    flushStages.insert(stage);
  }
  CASE_CHECK(ctx, flushStages.count("flushing index words") == 1);
  CASE_CHECK(ctx, flushStages.count("cleaning dispensable keys") == 1);

  messages.clear();
  // Cleared first so only the messages sent while closing are searched for the closing stage.
  CASE_CHECK(ctx, db.Close() != 0);
  bool closing = false;
  for (const auto& message : messages) {
    if (ParseInformation(message, stage, name, dnum) && stage == "closing") closing = true;
  }
  CASE_CHECK(ctx, closing);
}

// --- searching -----------------------------------------------------------------------------------------------------

// Folders of a mail store, as the plug-in stores their messages.
void PutFolderFixture(CaseContext& ctx, ESTDB* db) {
  // The URIs differ only in case, in a longer folder name ("inbox2"), in a backslash subfolder and
  // in full-width letters, so each prefix case below separates them.
  for (const char* uri : {"cvdx:Inbox:1", "cvdx:Inbox:2", "cvdx:inbox2:1", "cvdx:INBOX\\sub:1", "cvdx:Outbox:1",
                          "cvdx:\xEF\xBC\xA1\xEF\xBC\xA2:1" /* full-width AB */})
    PutDocument(ctx, db, {uri, {}, {"body"}, {}});
}

void IstrbwFindsUrisByPrefixIgnoringCase(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  PutFolderFixture(ctx, db.get());
  using Uris = std::set<std::string>;
  const struct {
    const char* expression;
    Uris expected;
  } cases[] = {
      {"@uri ISTRBW cvdx:Inbox", {"cvdx:Inbox:1", "cvdx:Inbox:2", "cvdx:inbox2:1", "cvdx:INBOX\\sub:1"}},
      {"@uri ISTRBW cvdx:inbox\\", {"cvdx:INBOX\\sub:1"}},
      {"@uri ISTRBW cvdx:",
       {"cvdx:Inbox:1", "cvdx:Inbox:2", "cvdx:inbox2:1", "cvdx:INBOX\\sub:1", "cvdx:Outbox:1",
        "cvdx:\xEF\xBC\xA1\xEF\xBC\xA2:1"}},
      {"@uri ISTRBW cvdx:\xEF\xBD\x81\xEF\xBD\x82" /* full-width ab */, {"cvdx:\xEF\xBC\xA1\xEF\xBC\xA2:1"}},
      {"@uri ISTRBW cvdx:Drafts", {}},
      {"@uri STRBW cvdx:inbox", {"cvdx:inbox2:1"}},
      {"@uri STRBW cvdx:Inbox", {"cvdx:Inbox:1", "cvdx:Inbox:2"}},
  };
  // On a mismatch, a second failure names the expression.
  for (const auto& c : cases) {
    if (!CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), {c.expression}), c.expected))
      ctx.Check(false, c.expression, __FILE__, __LINE__);
  }
  // An empty result is still an array to release.
  Condition cond(ctx.lib);
  ctx.lib.est_cond_add_attr(cond.get(), "@uri ISTRBW cvdx:Drafts");
  int count = -1;
  int* ids = ctx.lib.est_db_search(db.get(), cond.get(), &count, nullptr);
  CASE_CHECK(ctx, ids != nullptr);
  CASE_CHECK_EQ(ctx, count, 0);
  // The empty array is released the same way as a full one.
  ctx.lib.free(ids);
}

void AttributeOperatorsNegationAndCase(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  PutDocument(ctx, db.get(), {"cvdx:1", {{"@title", "alpha"}, {"@size", "10"}}, {"x"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:2", {{"@title", "Beta"}, {"@size", "200"}}, {"x"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:3", {{"@title", "gamma delta"}, {"@size", "3000"}}, {"x"}, {}});
  using Uris = std::set<std::string>;
  // The three documents differ in title case, in a two-word title and in sizes of 10, 200 and
  // 3000.
  const Uris all{"cvdx:1", "cvdx:2", "cvdx:3"};
  const struct {
    std::vector<std::string> expressions;
    Uris expected;
  } cases[] = {
      {{"@title STREQ alpha"}, {"cvdx:1"}},
      {{"@title STREQ beta"}, {}},
      {{"@title ISTREQ BETA"}, {"cvdx:2"}},
      {{"@title STRNE alpha"}, {"cvdx:2", "cvdx:3"}},
      {{"@title STRINC ph"}, {"cvdx:1"}},
      {{"@title ISTRINC ELT"}, {"cvdx:3"}},
      {{"@title STRBW gam"}, {"cvdx:3"}},
      {{"@title STREW ta"}, {"cvdx:2", "cvdx:3"}},
      {{"@title ISTREW TA"}, {"cvdx:2", "cvdx:3"}},
      // Alternatives parted by spaces or commas; one is found where it ends with the value, a space or a comma.
      {{"@title STROR alpha Beta gamma"}, all},
      {{"@title STROR beta,delta"}, {"cvdx:3"}},
      {{"@title STROR gam"}, {}},
      {{"@title STRRX ^[ab]"}, {"cvdx:1"}},
      {{"@title ISTRRX ^[ab]"}, {"cvdx:1", "cvdx:2"}},
      {{"@size NUMEQ 200"}, {"cvdx:2"}},
      {{"@size NUMNE 200"}, {"cvdx:1", "cvdx:3"}},
      {{"@size NUMGT 200"}, {"cvdx:3"}},
      {{"@size NUMGE 200"}, {"cvdx:2", "cvdx:3"}},
      {{"@size NUMLT 200"}, {"cvdx:1"}},
      {{"@size NUMLE 200"}, {"cvdx:1", "cvdx:2"}},
      {{"@size NUMBT 100 3000"}, {"cvdx:2", "cvdx:3"}},
      {{"@title !STREQ alpha"}, {"cvdx:2", "cvdx:3"}},
      {{"@title !ISTRBW b"}, {"cvdx:1", "cvdx:3"}},
      {{"@size !NUMGT 200"}, {"cvdx:1", "cvdx:2"}},
      {{"@size NUMGE 200", "@title STRBW g"}, {"cvdx:3"}},
      {{"@size NUMGE 200", "@title STRBW a"}, {}},
      {{"@uri ISTRBW cvdx:", "@size NUMLT 1000000"}, all},
  };
  // On a mismatch the expressions are joined as "[a][b]" in a second failure.
  for (const auto& c : cases) {
    if (!CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), c.expressions), c.expected)) {
      std::string joined;
      for (const auto& e : c.expressions) joined += "[" + e + "]";
      ctx.Check(false, joined.c_str(), __FILE__, __LINE__);
    }
  }
}

// Single words and words joined by AND; phrases of adjacent words are the cases of behaviour_phrase.cpp.
void PhraseFindsDocumentsHoldingItsWords(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  PutDocument(ctx, db.get(), {"cvdx:1", {}, {"The quick brown fox"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:2", {}, {"a lazy dog"}, {"quick subject"}});
  PutDocument(ctx, db.get(), {"cvdx:3", {}, {"東京都庁の会議室で打ち合わせをします"}, {}});
  // PutDocument cleans, so after this replacement "zebra" remains only with the removed cvdx:5,
  // which the zebra case expects to find nowhere.
  PutDocument(ctx, db.get(), {"cvdx:4", {}, {"zebra crossing"}, {}});  // replaced right after
  PutDocument(ctx, db.get(), {"cvdx:4", {}, {"giraffe"}, {}});
  const int removed = PutDocument(ctx, db.get(), {"cvdx:5", {}, {"quick zebra"}, {}});
  ctx.lib.est_db_out_doc(db.get(), removed, ESTODCLEAN);
  // Flushed so the words of every surviving document are searched.
  ctx.lib.est_db_flush(db.get(), -1);
  using Uris = std::set<std::string>;
  const struct {
    const char* phrase;
    std::vector<std::string> attrs;
    Uris expected;
  } cases[] = {
      {"quick", {}, {"cvdx:1", "cvdx:2"}},
      {"quick AND fox", {}, {"cvdx:1"}},
      {"dog AND quick", {}, {"cvdx:2"}},  // text and hidden text together
      {"subject", {}, {"cvdx:2"}},
      {"quick AND cat", {}, {}},
      {"会議室", {}, {"cvdx:3"}},
      {"東京都庁", {}, {"cvdx:3"}},
      {"打ち合わせ", {}, {"cvdx:3"}},
      {"大阪", {}, {}},
      {"zebra", {}, {}},  // replaced and removed documents are not found
      {"giraffe", {}, {"cvdx:4"}},
      {"quick", {"@uri STREQ cvdx:2"}, {"cvdx:2"}},
      {"fox", {"@uri STREQ cvdx:2"}, {}},
  };
  // Each phrase that gives the wrong set is named in a second failure.
  for (const auto& c : cases) {
    if (!CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), c.attrs, c.phrase), c.expected))
      ctx.Check(false, c.phrase, __FILE__, __LINE__);
  }
}

// The search window pages with skip and sorts by the messages' dates, which come in the mail form or the W3C form.
void NumericOrderReadsDatesAndSkipDropsTheFirstHits(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  // Mixed date forms and offsets: cvdx:4, 01:00 +0000 on 2 January, is 10:00 +0900 that day, later
  // than cvdx:3 at 09:00 +0900 on 1 January and earlier than cvdx:1 on 3 January.
  PutDocument(ctx, db.get(), {"cvdx:1", {{"@cdate", "Wed, 3 Jan 2024 15:30:00 +0900"}}, {"one"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:2", {{"@cdate", "2023-12-24T10:00:00+09:00"}}, {"two"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:3", {{"@cdate", "Mon, 01 Jan 2024 09:00:00 +0900"}}, {"three"}, {}});
  PutDocument(ctx, db.get(), {"cvdx:4", {{"@cdate", "Tue, 2 Jan 2024 01:00:00 +0000"}}, {"four"}, {}});
  CASE_CHECK_EQ(ctx, OrderedUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}, "@cdate NUMD", 0),
                std::string("cvdx:1 cvdx:4 cvdx:3 cvdx:2"));
  // Ascending: cvdx:2 (24 December), cvdx:3, cvdx:4, cvdx:1; descending is the reverse.
  CASE_CHECK_EQ(ctx, OrderedUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}, "@cdate NUMA", 0),
                std::string("cvdx:2 cvdx:3 cvdx:4 cvdx:1"));
  // Skip 2 drops cvdx:2 and cvdx:3 from the ascending order.
  CASE_CHECK_EQ(ctx, OrderedUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}, "@cdate NUMA", 2), std::string("cvdx:4 cvdx:1"));
  // A skip of 9 is more than the four hits, leaving an empty string.
  CASE_CHECK_EQ(ctx, OrderedUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}, "@cdate NUMA", 9), std::string());
}

// The preview shows the library's snippet: one piece of text a line, a found word as "<text as written>\t<its
// normalised form>", an empty line between passages that are not adjacent.
void SnippetMarksFoundWordsAndPartsPassages(CaseContext& ctx) {
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  std::string text = "The Quick brown fox.";
  // Sixty filler sentences put the two occurrences of "quick" far apart, so the snippet must show
  // them as separate passages.
  for (int i = 0; i < 60; ++i) text += " Nothing of note here.";
  text += " A quick end.";
  const int id = PutDocument(ctx, db.get(), {"cvdx:1", {}, {text}, {}});
  ESTDOC* read = ctx.lib.est_db_get_doc(db.get(), id, 0);
  if (!CASE_CHECK(ctx, read != nullptr)) return;
  Document stored(ctx.lib, read);
  // A document is used only to hold the words to mark; its text list is passed to the snippet
  // along with the widths 120, 30 and 30.
  Document words(ctx.lib);
  ctx.lib.est_doc_add_text(words.get(), "quick");
  LibraryText snippet(ctx.lib,
                      ctx.lib.est_doc_make_snippet(stored.get(), ctx.lib.est_doc_texts(words.get()), 120, 30, 30));
  if (!CASE_CHECK(ctx, snippet.get() != nullptr)) return;
  std::vector<std::string> marked;
  bool emptyLine = false;
  std::string plain;
  std::istringstream lines(snippet.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) emptyLine = true;
    const std::size_t tab = line.find('\t');
    // A line holding a tab is a marked word; the part before the tab is kept to check that it
    // appears as written.
    if (tab != std::string::npos)
      marked.push_back(line.substr(0, tab));
    else
      plain += line;
  }
  CASE_CHECK_EQ(ctx, marked.size(), std::size_t{2});
  if (marked.size() == 2) {
    // Both marks keep the case of the text, "Quick" first and then "quick".
    CASE_CHECK_EQ(ctx, marked[0], std::string("Quick"));
    CASE_CHECK_EQ(ctx, marked[1], std::string("quick"));
  }
  // The unmarked pieces joined must begin with the text's first word.
  CASE_CHECK(ctx, plain.find("The ") == 0);
  CASE_CHECK(ctx, emptyLine);
}

// --- documents -------------------------------------------------------------------------------------------------------

void AddAttrNormalisesValues(CaseContext& ctx) {
  Document doc(ctx.lib);
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"plain", "plain"},
      {"  padded  ", "padded"},
      {"a\tb\r\nc", "a b c"},
      {"many     spaces", "many spaces"},
      {"\x01\x02lead and trail\x1f", "lead and trail"},
      {"日本語  の\t値", "日本語 の 値"},
  };
  // The same document is reused, so each add replaces @title and the check reads the newest value.
  for (const auto& c : cases) {
    ctx.lib.est_doc_add_attr(doc.get(), "@title", c.value);
    CASE_CHECK_EQ(ctx, std::string(ctx.lib.est_doc_attr(doc.get(), "@title")), std::string(c.expected));
  }
  // The last value of a name is the one kept; empty names and names beginning with '%' are ignored.
  ctx.lib.est_doc_add_attr(doc.get(), "@author", "first");
  ctx.lib.est_doc_add_attr(doc.get(), "@author", "second");
  ctx.lib.est_doc_add_attr(doc.get(), "", "nameless");
  ctx.lib.est_doc_add_attr(doc.get(), "%hidden", "option");
  LibraryText draft(ctx.lib, ctx.lib.est_doc_dump_draft(doc.get()));
  // The draft lists @author before @title although @title was added first, then a blank line where
  // the attributes end.
  CASE_CHECK_EQ(ctx, draft.str(), std::string("@author=second\n@title=日本語 の 値\n\n"));
}

void AddTextNormalisesTexts(CaseContext& ctx) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"  a\tb\r\n\r\nc  ", "a b c"},
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x81" /* full-width ABC12! */, "ABC12!"},
      {"\xEF\xBE\x83\xEF\xBD\xBD\xEF\xBE\x84" /* half-width te su to */, "テスト"},
      {"\xEF\xBE\x8A\xEF\xBE\x9F\xEF\xBD\xBF\xEF\xBD\xBA\xEF\xBE\x9D" /* half-width pa so ko n */, "パソコン"},
      {"\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7\xEF\xBE\x9E" /* half-width ga gi */, "ガギ"},
      {"日本語のテキスト", "日本語のテキスト"},
  };
  for (const auto& c : cases) {
    for (bool hidden : {false, true}) {
      Document doc(ctx.lib);
      (hidden ? ctx.lib.est_doc_add_hidden_text : ctx.lib.est_doc_add_text)(doc.get(), c.text);
      if (hidden) {
        // The hidden text pointer is read in place, while the joined texts below are wrapped in
        // LibraryText and freed.
        CASE_CHECK_EQ(ctx, std::string(ctx.lib.est_doc_hidden_texts(doc.get())), std::string(c.expected));
      } else {
        LibraryText texts(ctx.lib, ctx.lib.est_doc_cat_texts(doc.get()));
        CASE_CHECK_EQ(ctx, texts.str(), std::string(c.expected));
      }
    }
  }
  // A text that is empty after normalisation is no text.
  Document doc(ctx.lib);
  ctx.lib.est_doc_add_text(doc.get(), " \t\r\n ");
  ctx.lib.est_doc_add_hidden_text(doc.get(), "   ");
  CASE_CHECK(ctx, ctx.lib.est_doc_is_empty(doc.get()) != 0);
  LibraryText draft(ctx.lib, ctx.lib.est_doc_dump_draft(doc.get()));
  // With no attributes and no texts, the draft is only the line ending the attribute part.
  CASE_CHECK_EQ(ctx, draft.str(), std::string("\n"));
}

void DumpDraftWritesAttributesTextsAndHiddenTexts(CaseContext& ctx) {
  Document doc(ctx.lib);
  ctx.lib.est_doc_add_attr(doc.get(), "@uri", "cvdx:Inbox:1");
  ctx.lib.est_doc_add_attr(doc.get(), "@title", "Subject line");
  ctx.lib.est_doc_add_attr(doc.get(), "@author", "someone");
  ctx.lib.est_doc_add_text(doc.get(), "first text");
  ctx.lib.est_doc_add_hidden_text(doc.get(), "hidden one");
  ctx.lib.est_doc_add_text(doc.get(), "second text");
  ctx.lib.est_doc_add_hidden_text(doc.get(), "hidden two");
  LibraryText draft(ctx.lib, ctx.lib.est_doc_dump_draft(doc.get()));
  // Each text gets its own line; hidden texts are joined by spaces on one line that starts with a
  // tab.
  CASE_CHECK_EQ(ctx, draft.str(),
                std::string("@author=someone\n@title=Subject line\n@uri=cvdx:Inbox:1\n\n"
                            "first text\nsecond text\n\thidden one hidden two\n"));
  // A stored document reads back with the same attributes and texts, plus @id and @digest.
  Database db(ctx.lib, OpenCreating(ctx, "index"));
  if (!db) return;
  CASE_CHECK(ctx, ctx.lib.est_db_put_doc(db.get(), doc.get(), ESTPDCLEAN) != 0);
  const int id = ctx.lib.est_db_uri_to_id(db.get(), "cvdx:Inbox:1");
  Document stored(ctx.lib, ctx.lib.est_db_get_doc(db.get(), id, 0));
  CASE_CHECK_EQ(ctx, std::string(ctx.lib.est_doc_attr(stored.get(), "@title")), std::string("Subject line"));
  CASE_CHECK_EQ(ctx, std::string(ctx.lib.est_doc_attr(stored.get(), "@id")), std::to_string(id));
  LibraryText texts(ctx.lib, ctx.lib.est_doc_cat_texts(stored.get()));
  // The stored texts read back joined by single spaces.
  CASE_CHECK_EQ(ctx, texts.str(), std::string("first text second text"));
  CASE_CHECK_EQ(ctx, std::string(ctx.lib.est_doc_hidden_texts(stored.get())), std::string("hidden one hidden two"));
}

}  // namespace

// The table is built once, on the first call, by the lambda; the cases of this file come first,
// followed by each other file's table in the order appended below.
const std::vector<BehaviourCase>& BehaviourCases() {
  static const std::vector<BehaviourCase> cases = [] {
    std::vector<BehaviourCase> all = {
        {"ExportsEveryEntryPoint", ExportsEveryEntryPoint},
        {"OpenCreatesTheDatabaseDirectory", OpenCreatesTheDatabaseDirectory},
        {"OpenFailsWithIoErrorWhenTheParentIsMissing", OpenFailsWithIoErrorWhenTheParentIsMissing},
        {"OpenWithoutCreatingTellsAMissingFolderFromAnEmptyOne", OpenWithoutCreatingTellsAMissingFolderFromAnEmptyOne},
        {"CloseKeepsTheDocumentsForTheNextOpen", CloseKeepsTheDocumentsForTheNextOpen},
        {"PutRefusesADocumentWithoutUri", PutRefusesADocumentWithoutUri},
        {"PutOfAStoredUriReplacesTheDocumentUnderAHigherId", PutOfAStoredUriReplacesTheDocumentUnderAHigherId},
        {"IdsArePositiveAndIncreaseWithEveryPut", IdsArePositiveAndIncreaseWithEveryPut},
        {"OutDocRemovesADocumentOnce", OutDocRemovesADocumentOnce},
        {"GetDocAttrReturnsAFreshCopyOrNull", GetDocAttrReturnsAFreshCopyOrNull},
        {"StoredDocumentsCarryIdAndDigest", StoredDocumentsCarryIdAndDigest},
        {"WordsAreCountedAfterAFlushDocumentsAtOnce", WordsAreCountedAfterAFlushDocumentsAtOnce},
        {"InformerReportsStatusFlushingCleaningAndClosing", InformerReportsStatusFlushingCleaningAndClosing},
        {"IstrbwFindsUrisByPrefixIgnoringCase", IstrbwFindsUrisByPrefixIgnoringCase},
        {"AttributeOperatorsNegationAndCase", AttributeOperatorsNegationAndCase},
        {"PhraseFindsDocumentsHoldingItsWords", PhraseFindsDocumentsHoldingItsWords},
        {"NumericOrderReadsDatesAndSkipDropsTheFirstHits", NumericOrderReadsDatesAndSkipDropsTheFirstHits},
        {"SnippetMarksFoundWordsAndPartsPassages", SnippetMarksFoundWordsAndPartsPassages},
        {"AddAttrNormalisesValues", AddAttrNormalisesValues},
        {"AddTextNormalisesTexts", AddTextNormalisesTexts},
        {"DumpDraftWritesAttributesTextsAndHiddenTexts", DumpDraftWritesAttributesTextsAndHiddenTexts},
    };
    // Each of these calls returns the same static vector for begin and end, so each range is
    // valid.
    all.insert(all.end(), PhraseCases().begin(), PhraseCases().end());
    all.insert(all.end(), LockingCases().begin(), LockingCases().end());
    all.insert(all.end(), CopyCases().begin(), CopyCases().end());
    all.insert(all.end(), MergeCases().begin(), MergeCases().end());
    all.insert(all.end(), AttributeCases().begin(), AttributeCases().end());
    all.insert(all.end(), RemovedCases().begin(), RemovedCases().end());
    all.insert(all.end(), FullVolumeCases().begin(), FullVolumeCases().end());
    return all;
  }();
  return cases;
}
