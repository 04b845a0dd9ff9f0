// The table's cases of replaced and removed documents. A removal that does not clean the document's words
// (est_db_out_doc without ESTODCLEAN, a put without ESTPDCLEAN that replaces a document) leaves them in the index
// until est_db_optimize: a phrase still finds the document, counted among the hits, but its attributes read NULL,
// and any attribute expression leaves it out. A removal that cleans is gone for readers once flushed. A put whose
// texts are those of the stored document of its URI edits that document instead: same id, new attributes.
#include <string>
#include <vector>

#include "behaviour_case.h"

namespace {

ESTDB* Open(CaseContext& ctx, int mode) {
  int ecode = -1;
  ESTDB* db = ctx.lib.est_db_open(ctx.Path("index").c_str(), mode, &ecode);
  CASE_CHECK(ctx, db != nullptr);
  return db;
}

bool PutWithOptions(CaseContext& ctx, ESTDB* db, const DocumentSpec& spec, int options) {
  Document doc(ctx.lib, BuildDocument(ctx.lib, spec));
  return CASE_CHECK(ctx, ctx.lib.est_db_put_doc(db, doc.get(), options) != 0);
}

void RemovalsWithoutCleaningAreFoundByTheirWordsUntilOptimised(CaseContext& ctx) {
  {
    Database db(ctx.lib, Open(ctx, kCreatingWriter));
    if (!db) return;
    PutDocument(ctx, db.get(), {"cvdx:1", {}, {"apple pie"}, {}});
    PutDocument(ctx, db.get(), {"cvdx:2", {}, {"apple tart"}, {}});
    PutDocument(ctx, db.get(), {"cvdx:3", {}, {"banana split"}, {}});
    PutDocument(ctx, db.get(), {"cvdx:4", {}, {"cherry pie"}, {}});
    CASE_CHECK(ctx, db.Close() != 0);
  }
  {
    Database db(ctx.lib, Open(ctx, ESTDBWRITER));
    if (!db) return;
    CASE_CHECK(ctx, ctx.lib.est_db_out_doc(db.get(), ctx.lib.est_db_uri_to_id(db.get(), "cvdx:1"), 0) != 0);
    PutWithOptions(ctx, db.get(), {"cvdx:2", {}, {"cherry tart"}, {}}, 0);
    // Cleaned: gone from the words too.
    CASE_CHECK(ctx, ctx.lib.est_db_out_doc(db.get(), ctx.lib.est_db_uri_to_id(db.get(), "cvdx:3"), ESTODCLEAN) != 0);
    PutWithOptions(ctx, db.get(), {"cvdx:4", {}, {"damson jam"}, {}}, ESTPDCLEAN);
    CASE_CHECK(ctx, db.Close() != 0);
  }
  {
    Database db(ctx.lib, Open(ctx, ESTDBREADER));
    if (!db) return;
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 2);
    // "apple": the removed cvdx:1 and the replaced cvdx:2, neither with a URI to read.
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "apple"), 2);
    CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), {}, "apple"), (std::set<std::string>{}));
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "tart"), 2);
    CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), {}, "tart"), (std::set<std::string>{"cvdx:2"}));
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "apple OR damson"), 3);
    // An attribute expression, any, reads each hit's attributes and leaves them out.
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {"@uri"}, "apple"), 0);
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {"@uri"}, "tart"), 1);
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {"@title !STREQ x"}, "tart"), 1);
    // "[UVSET]" stands for the stored documents.
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "[UVSET]"), 2);
    // Cleaned removals and replacements are not found.
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "banana"), 0);
    CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "cherry pie"), 0);
    // Their ids are no documents.
    Condition cond(ctx.lib);
    ctx.lib.est_cond_set_phrase(cond.get(), "apple");
    int count = 0;
    int* ids = ctx.lib.est_db_search(db.get(), cond.get(), &count, nullptr);
    for (int i = 0; ids && i < count; ++i) {
      ESTDOC* none = ctx.lib.est_db_get_doc(db.get(), ids[i], 0);
      CASE_CHECK(ctx, none == nullptr);
      if (none) ctx.lib.est_doc_delete(none);
    }
    if (ids) ctx.lib.free(ids);
  }
  {
    Database db(ctx.lib, Open(ctx, ESTDBWRITER));
    if (!db) return;
    CASE_CHECK(ctx, ctx.lib.est_db_optimize(db.get(), 0) != 0);
    CASE_CHECK(ctx, db.Close() != 0);
  }
  Database db(ctx.lib, Open(ctx, ESTDBREADER));
  if (!db) return;
  CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "apple"), 0);
  CASE_CHECK_EQ(ctx, SearchCount(ctx, db.get(), {}, "tart"), 1);
}

void APutOfTheStoredTextsEditsTheDocumentUnderItsId(CaseContext& ctx) {
  Database db(ctx.lib, Open(ctx, kCreatingWriter));
  if (!db) return;
  const int id =
      PutDocument(ctx, db.get(), {"cvdx:1", {{"@title", "old"}, {"@author", "someone"}}, {"same text"}, {"hidden"}});
  PutDocument(ctx, db.get(), {"cvdx:2", {}, {"other"}, {}});
  CASE_CHECK_EQ(ctx, PutDocument(ctx, db.get(), {"cvdx:1", {{"@title", "new"}}, {"same text"}, {"hidden"}}), id);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), 2);
  std::string value;
  CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), id, "@title", value));
  CASE_CHECK_EQ(ctx, value, std::string("new"));
  CASE_CHECK(ctx, !StoredAttribute(ctx, db.get(), id, "@author", value));
  // Other texts make a new document under a new id.
  const int replaced = PutDocument(ctx, db.get(), {"cvdx:1", {{"@title", "newer"}}, {"other text"}, {"hidden"}});
  CASE_CHECK(ctx, replaced > id);
  CASE_CHECK(ctx, db.Close() != 0);
  Database reader(ctx.lib, Open(ctx, ESTDBREADER));
  if (!reader) return;
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_uri_to_id(reader.get(), "cvdx:1"), replaced);
  CASE_CHECK_EQ(ctx, SearchUris(ctx, reader.get(), {"@title STREQ newer"}), (std::set<std::string>{"cvdx:1"}));
}

}  // namespace

const std::vector<BehaviourCase>& RemovedCases() {
  static const std::vector<BehaviourCase> cases = {
      {"RemovalsWithoutCleaningAreFoundByTheirWordsUntilOptimised",
       RemovalsWithoutCleaningAreFoundByTheirWordsUntilOptimised},
      {"APutOfTheStoredTextsEditsTheDocumentUnderItsId", APutOfTheStoredTextsEditsTheDocumentUnderItsId},
  };
  return cases;
}
