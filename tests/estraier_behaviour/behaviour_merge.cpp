// The table's case of merging a small database into a large one, which the quiet updates rely on: new mail is
// stored in a small recent-mail database (its flush is cheap) and moved into the index later with est_db_merge.
// The plug-in removes the index's documents of the recent database's URIs itself (cleaning their words) before
// merging, so that the merge's own replacement, which leaves the old words behind, is not relied on.
#include <set>
#include <string>

#include "behaviour_case.h"

namespace {

// Merges the database at recent into the one at index, as the quiet updates do; false when the index did not open.
bool MergeInto(CaseContext& ctx, const std::string& index, const std::string& recent) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(index.c_str(), ESTDBWRITER | ESTDBLCKNB, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr)) return false;
  CASE_CHECK(ctx, ctx.lib.est_db_merge(db.get(), recent.c_str(), 0) != 0);
  CASE_CHECK_EQ(ctx, db.Close(&ecode), 1);
  return true;
}

// est_db_merge(db, name, 0) on a writer puts the documents of the database named by name into db, with their
// attributes and texts; after db's close a reader finds them by words and URI. The merged database is read only:
// it opens afterwards with its documents as they were.
void MergeMovesTheDocumentsOfAnotherDatabase(CaseContext& ctx) {
  int ecode = -1;
  const std::string index = ctx.Path("index");
  const std::string recent = ctx.Path("index.recent");
  {
    Database db(ctx.lib, ctx.lib.est_db_open(index.c_str(), kCreatingWriter, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {}, {"older mail about apples"}, {}});
    CASE_CHECK(ctx, db.Close() != 0);
  }
  {
    Database db(ctx.lib, ctx.lib.est_db_open(recent.c_str(), kCreatingWriter, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    PutDocument(ctx, db.get(),
                {"cvdx:Inbox:2", {{"@title", "\xE7\xB4\x85\xE8\x91\x89"}}, {"newer mail about pears"}, {"hidden"}});
    PutDocument(ctx, db.get(), {"cvdx:Inbox:3", {}, {"newest mail about pears"}, {}});
    CASE_CHECK(ctx, db.Close() != 0);
  }
  if (!MergeInto(ctx, index, recent)) return;
  Database reader(ctx.lib, ctx.lib.est_db_open(index.c_str(), ESTDBREADER | ESTDBLCKNB, &ecode));
  if (!CASE_CHECK(ctx, reader.get() != nullptr)) return;
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(reader.get()), 3);
  CASE_CHECK(ctx,
             SearchUris(ctx, reader.get(), {}, "pears") == (std::set<std::string>{"cvdx:Inbox:2", "cvdx:Inbox:3"}));
  CASE_CHECK(ctx, SearchUris(ctx, reader.get(), {}, "hidden") == (std::set<std::string>{"cvdx:Inbox:2"}));
  CASE_CHECK(ctx, SearchUris(ctx, reader.get(), {}, "apples") == (std::set<std::string>{"cvdx:Inbox:1"}));
  std::string title;
  const int id = ctx.lib.est_db_uri_to_id(reader.get(), "cvdx:Inbox:2");
  if (CASE_CHECK(ctx, id > 0) && StoredAttribute(ctx, reader.get(), id, "@title", title))
    CASE_CHECK_EQ(ctx, title, std::string("\xE7\xB4\x85\xE8\x91\x89"));

  Database merged(ctx.lib, ctx.lib.est_db_open(recent.c_str(), ESTDBREADER | ESTDBLCKNB, &ecode));
  if (CASE_CHECK(ctx, merged.get() != nullptr)) CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(merged.get()), 2);
}

// A URI that both hold: the merged document replaces the stored one without cleaning its words, so a phrase that
// only the replaced document held still counts a hit, whose attributes read NULL (attribute expressions leave it
// out), until an optimisation. The merged documents take new ids in the order of their URIs.
void MergeReplacesAStoredUriWithoutCleaningItsWords(CaseContext& ctx) {
  int ecode = -1;
  const std::string index = ctx.Path("index");
  const std::string recent = ctx.Path("index.recent");
  {
    Database db(ctx.lib, ctx.lib.est_db_open(index.c_str(), kCreatingWriter, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {}, {"older mail about apples"}, {}});
    PutDocument(ctx, db.get(), {"cvdx:Inbox:9", {}, {"unrelated"}, {}});
    CASE_CHECK(ctx, db.Close() != 0);
  }
  {
    Database db(ctx.lib, ctx.lib.est_db_open(recent.c_str(), kCreatingWriter, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    PutDocument(ctx, db.get(), {"cvdx:Inbox:3", {}, {"newest mail about pears"}, {}});
    PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {}, {"edited mail about pears"}, {}});
    CASE_CHECK(ctx, db.Close() != 0);
  }
  if (!MergeInto(ctx, index, recent)) return;
  {
    Database reader(ctx.lib, ctx.lib.est_db_open(index.c_str(), ESTDBREADER | ESTDBLCKNB, &ecode));
    if (!CASE_CHECK(ctx, reader.get() != nullptr)) return;
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(reader.get()), 3);
    CASE_CHECK_EQ(ctx, SearchCount(ctx, reader.get(), {}, "apples"), 1);
    CASE_CHECK(ctx, SearchUris(ctx, reader.get(), {}, "apples").empty());
    CASE_CHECK_EQ(ctx, SearchCount(ctx, reader.get(), {"@uri"}, "apples"), 0);
    CASE_CHECK(ctx,
               SearchUris(ctx, reader.get(), {}, "pears") == (std::set<std::string>{"cvdx:Inbox:1", "cvdx:Inbox:3"}));
    const int first = ctx.lib.est_db_uri_to_id(reader.get(), "cvdx:Inbox:1");
    const int third = ctx.lib.est_db_uri_to_id(reader.get(), "cvdx:Inbox:3");
    CASE_CHECK(ctx, first > 2 && third > first);
  }
  {
    Database db(ctx.lib, ctx.lib.est_db_open(index.c_str(), ESTDBWRITER | ESTDBLCKNB, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    CASE_CHECK(ctx, ctx.lib.est_db_optimize(db.get(), 0) != 0);
  }
  Database reader(ctx.lib, ctx.lib.est_db_open(index.c_str(), ESTDBREADER | ESTDBLCKNB, &ecode));
  if (CASE_CHECK(ctx, reader.get() != nullptr)) CASE_CHECK_EQ(ctx, SearchCount(ctx, reader.get(), {}, "apples"), 0);
}

}  // namespace

const std::vector<BehaviourCase>& MergeCases() {
  static const std::vector<BehaviourCase> cases = {
      {"MergeMovesTheDocumentsOfAnotherDatabase", MergeMovesTheDocumentsOfAnotherDatabase},
      {"MergeReplacesAStoredUriWithoutCleaningItsWords", MergeReplacesAStoredUriWithoutCleaningItsWords},
  };
  return cases;
}
