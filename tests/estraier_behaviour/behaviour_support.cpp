/*
 * Supplies the shared helpers for the behaviour cases: path building inside a case's scratch
 * folder, failure recording, building documents from a DocumentSpec, and searches that return
 * counts, URI sets or ordered URI lists. Each search builds a Condition from attribute expressions
 * plus an optional phrase, runs est_db_search and frees the returned id array with the library's
 * own free. A hit whose @uri cannot be read is dropped from URI results but still counted by
 * SearchCount; the removal cases rely on that difference.
 */
#include "behaviour_case.h"

// The separator follows the platform, so Path("index") names a folder directly inside the scratch
// folder.
std::string CaseContext::Path(const std::string& name) const {
#if defined(_WIN32)
  return scratch_ + "\\" + name;
#else
  return scratch_ + "/" + name;
#endif
}

// A failed check does not stop the case; it records "file:line: check failed: what" plus any
// detail and returns false, so callers can add context or return early.
bool CaseContext::Check(bool ok, const char* what, const char* file, int line, const std::string& detail) {
  if (ok) return true;
  std::string message = std::string(file) + ":" + std::to_string(line) + ": check failed: " + what;
  if (!detail.empty()) message += "\n" + detail;
  failures_.push_back(message);
  return false;
}

ESTDOC* BuildDocument(LibraryUnderTest& lib, const DocumentSpec& spec) {
  ESTDOC* doc = lib.est_doc_new();
  if (!spec.uri.empty()) lib.est_doc_add_attr(doc, "@uri", spec.uri.c_str());
  for (const auto& [name, value] : spec.attrs) lib.est_doc_add_attr(doc, name.c_str(), value.c_str());
  for (const auto& text : spec.texts) lib.est_doc_add_text(doc, text.c_str());
  for (const auto& text : spec.hiddenTexts) lib.est_doc_add_hidden_text(doc, text.c_str());
  return doc;
}

// Always puts with ESTPDCLEAN, so a replaced document's words are cleaned too; returns the id that
// now holds the URI, or 0 when the put fails or the lookup gives no positive id.
int PutDocument(CaseContext& ctx, ESTDB* db, const DocumentSpec& spec) {
  Document doc(ctx.lib, BuildDocument(ctx.lib, spec));
  if (!ctx.Check(ctx.lib.est_db_put_doc(db, doc.get(), ESTPDCLEAN) != 0, ("put of " + spec.uri).c_str(), __FILE__,
                 __LINE__))
    return 0;
  int id = ctx.lib.est_db_uri_to_id(db, spec.uri.c_str());
  return id > 0 ? id : 0;
}

// True only when the library returned a value, so a missing attribute and an id with no readable
// document both give false.
bool StoredAttribute(CaseContext& ctx, ESTDB* db, int id, const char* name, std::string& value) {
  LibraryText text(ctx.lib, ctx.lib.est_db_get_doc_attr(db, id, name));
  value = text.str();
  return text.get() != nullptr;
}

// Options are set only when non-zero and the phrase only when non-null, so the defaults give a
// search by attribute expressions alone.
std::set<std::string> SearchUris(CaseContext& ctx, ESTDB* db, const std::vector<std::string>& attrs, const char* phrase,
                                 int options) {
  Condition cond(ctx.lib);
  if (options) ctx.lib.est_cond_set_options(cond.get(), options);
  for (const auto& expression : attrs) ctx.lib.est_cond_add_attr(cond.get(), expression.c_str());
  if (phrase) ctx.lib.est_cond_set_phrase(cond.get(), phrase);
  int count = -1;
  int* ids = ctx.lib.est_db_search(db, cond.get(), &count, nullptr);
  std::set<std::string> uris;
  // The result array is allocated even when nothing was found.
  if (!ctx.Check(ids != nullptr, "est_db_search returned an array", __FILE__, __LINE__)) return uris;
  for (int i = 0; i < count; ++i) {
    std::string uri;
    if (StoredAttribute(ctx, db, ids[i], "@uri", uri)) uris.insert(uri);
  }
  ctx.lib.free(ids);
  return uris;
}

// The count is the library's hit count, which can include ids whose documents no longer read back;
// -1 means the search gave no array.
int SearchCount(CaseContext& ctx, ESTDB* db, const std::vector<std::string>& attrs, const char* phrase) {
  Condition cond(ctx.lib);
  for (const auto& expression : attrs) ctx.lib.est_cond_add_attr(cond.get(), expression.c_str());
  if (phrase) ctx.lib.est_cond_set_phrase(cond.get(), phrase);
  int count = -1;
  int* ids = ctx.lib.est_db_search(db, cond.get(), &count, nullptr);
  if (!ctx.Check(ids != nullptr, "est_db_search returned an array", __FILE__, __LINE__)) return -1;
  ctx.lib.free(ids);
  return count;
}

// Hits keep the library's order after the order expression and skip; URIs are joined by single
// spaces, e.g. "cvdx:4 cvdx:1".
std::string OrderedUris(CaseContext& ctx, ESTDB* db, const std::vector<std::string>& attrs, const char* order,
                        int skip) {
  Condition cond(ctx.lib);
  for (const auto& expression : attrs) ctx.lib.est_cond_add_attr(cond.get(), expression.c_str());
  if (order) ctx.lib.est_cond_set_order(cond.get(), order);
  ctx.lib.est_cond_set_skip(cond.get(), skip);
  int count = -1;
  int* ids = ctx.lib.est_db_search(db, cond.get(), &count, nullptr);
  std::string uris;
  if (!ctx.Check(ids != nullptr, "est_db_search returned an array", __FILE__, __LINE__)) return uris;
  for (int i = 0; i < count; ++i) {
    std::string uri;
    if (StoredAttribute(ctx, db, ids[i], "@uri", uri)) uris += (uris.empty() ? "" : " ") + uri;
  }
  ctx.lib.free(ids);
  return uris;
}
