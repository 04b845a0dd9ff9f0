// The table's cases of reading every document back whole, which a rebuild of the index relies on: the walk over
// the stored documents, and a document's draft, which makes the same document again in another database. (The
// library's reference documents both; the walk's order, its end and the draft's form are as observed.)
#include <string>
#include <vector>

#include "behaviour_case.h"

namespace {

// est_db_iter_init(db, NULL) and est_db_iter_next walk the ids of the stored documents, each once, in the byte
// order of their URIs (not of their ids: a replaced document keeps its URI's place), and give 0 at the end; removed
// and replaced documents are not among them. est_db_iter_init(db, uri) starts after that URI.
void IterationGivesEveryStoredDocumentOnceInTheOrderOfUris(CaseContext& ctx) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
  PutDocument(ctx, db.get(), {"cvdx:c", {}, {"one"}, {}});
  const int removed = PutDocument(ctx, db.get(), {"cvdx:a", {}, {"two"}, {}});
  const int b = PutDocument(ctx, db.get(), {"cvdx:b", {}, {"three"}, {}});
  CASE_CHECK(ctx, ctx.lib.est_db_out_doc(db.get(), removed, ESTODCLEAN) != 0);
  const int c = PutDocument(ctx, db.get(), {"cvdx:c", {}, {"one again"}, {}});
  const int upper = PutDocument(ctx, db.get(), {"cvdx:B", {}, {"four"}, {}});  // "B" comes before "b"
  const int d = PutDocument(ctx, db.get(), {"cvdx:d", {}, {"five"}, {}});
  CASE_CHECK(ctx, db.Close() != 0);

  // As the rebuild reads it: through a reader.
  Database reader(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), ESTDBREADER, &ecode));
  if (!CASE_CHECK(ctx, reader.get() != nullptr)) return;
  auto walk = [&](const char* prev) {
    std::vector<int> ids;
    if (!CASE_CHECK(ctx, ctx.lib.est_db_iter_init(reader.get(), prev) != 0)) return ids;
    for (int id; (id = ctx.lib.est_db_iter_next(reader.get())) > 0 && ids.size() < 10;) ids.push_back(id);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_iter_next(reader.get()), 0);
    return ids;
  };
  CASE_CHECK(ctx, walk(nullptr) == (std::vector<int>{upper, b, c, d}));
  CASE_CHECK(ctx, walk("cvdx:b") == (std::vector<int>{c, d}));
  CASE_CHECK(ctx, walk("cvdx:bb") == (std::vector<int>{c, d}));
}

// est_db_get_doc(db, id, 0) gives the whole document; its draft less the "@id" line, read by
// est_doc_new_from_draft and put into another database, is stored there as the same document: the same attributes
// ("@digest" included), texts and hidden texts, under an id of that database.
void ADraftMakesTheSameDocumentInAnotherDatabase(CaseContext& ctx) {
  int ecode = -1;
  std::string original;
  {
    Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("old").c_str(), kCreatingWriter, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    PutDocument(ctx, db.get(), {"cvdx:0", {}, {"zero"}, {}});
    const int id = PutDocument(ctx, db.get(),
                               {"cvdx:Inbox:1",
                                {{"@title", "\xE4\xBC\x9A\xE8\xAD\xB0"},
                                 {"@cdate", "Sun, 09 Aug 2009 10:00:00 +0900"},
                                 {"cvdx-source", "mime1:0123"}},
                                {"first text", "second text"},
                                {"hidden one", "hidden two"}});
    Document stored(ctx.lib, ctx.lib.est_db_get_doc(db.get(), id, 0));
    if (!CASE_CHECK(ctx, stored.get() != nullptr)) return;
    original = LibraryText(ctx.lib, ctx.lib.est_doc_dump_draft(stored.get())).str();
  }
  const std::string idLine = "@id=2\n";
  const std::size_t at = original.find(idLine);
  if (!CASE_CHECK(ctx, at != std::string::npos)) return;
  std::string draft = original;
  draft.erase(at, idLine.size());

  Database target(ctx.lib, ctx.lib.est_db_open(ctx.Path("new").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, target.get() != nullptr)) return;
  Document copy(ctx.lib, ctx.lib.est_doc_new_from_draft(draft.c_str()));
  CASE_CHECK(ctx, ctx.lib.est_db_put_doc(target.get(), copy.get(), ESTPDCLEAN) != 0);
  const int id = ctx.lib.est_db_uri_to_id(target.get(), "cvdx:Inbox:1");
  CASE_CHECK_EQ(ctx, id, 1);
  Document stored(ctx.lib, ctx.lib.est_db_get_doc(target.get(), id, 0));
  if (!CASE_CHECK(ctx, stored.get() != nullptr)) return;
  std::string copied = LibraryText(ctx.lib, ctx.lib.est_doc_dump_draft(stored.get())).str();
  const std::size_t copiedAt = copied.find("@id=1\n");
  if (CASE_CHECK(ctx, copiedAt != std::string::npos)) copied.erase(copiedAt, 6);
  CASE_CHECK_EQ(ctx, copied, draft);
  CASE_CHECK(ctx, draft.find("\thidden one hidden two\n") != std::string::npos);
}

}  // namespace

const std::vector<BehaviourCase>& CopyCases() {
  static const std::vector<BehaviourCase> cases = {
      {"IterationGivesEveryStoredDocumentOnceInTheOrderOfUris", IterationGivesEveryStoredDocumentOnceInTheOrderOfUris},
      {"ADraftMakesTheSameDocumentInAnotherDatabase", ADraftMakesTheSameDocumentInAnotherDatabase},
  };
  return cases;
}
