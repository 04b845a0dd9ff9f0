// The table's cases of attribute expressions on documents that lack the attribute or whose value is no number. The
// library reads a missing attribute as an empty value, and a value that is neither a number nor a date as -1, so
// negated operators and "less than" find such documents. The search programs' filters turned round
// ("-from:x", "-has:attachment") rely on it to find every message that does not match.
#include <set>
#include <string>
#include <vector>

#include "behaviour_case.h"

namespace {

using Uris = std::set<std::string>;

// Five mails; cvdx:5 has neither "@cdate" nor "@author", and a size that is no number.
bool PutMails(CaseContext& ctx, ESTDB* db) {
  PutDocument(ctx, db,
              {"cvdx:1",
               {{"@author", "TANAKA Hanako"}, {"@cdate", "Thu, 13 Aug 2009 15:30:00 -0700"}, {"@size", "10"}},
               {"one"},
               {}});
  PutDocument(
      ctx, db,
      {"cvdx:2", {{"@author", "suzuki"}, {"@cdate", "2009-08-15T09:00:00+09:00"}, {"@size", "200"}}, {"two"}, {}});
  PutDocument(ctx, db,
              {"cvdx:3",
               {{"@author", "田中 一郎"}, {"@cdate", "2009-08-10T12:00:00+09:00"}, {"@size", "0x20"}},
               {"three"},
               {}});
  PutDocument(ctx, db, {"cvdx:4", {{"@author", "sato"}, {"@cdate", "2009-08-16"}, {"@size", "3m"}}, {"four"}, {}});
  PutDocument(ctx, db, {"cvdx:5", {{"@size", "unknown"}}, {"five"}, {}});
  return CASE_CHECK(ctx, ctx.lib.est_db_flush(db, -1) != 0);
}

void AMissingAttributeReadsAsAnEmptyValue(CaseContext& ctx) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr) || !PutMails(ctx, db.get())) return;
  const struct {
    std::vector<std::string> expressions;
    Uris expected;
  } cases[] = {
      // No date counts as the time -1: before any date, and in no range that starts at one.
      {{"@cdate NUMLT 2009-08-14T00:00:00+09:00"}, {"cvdx:3", "cvdx:5"}},
      {{"@cdate NUMGE 2009-08-14T00:00:00+09:00"}, {"cvdx:1", "cvdx:2", "cvdx:4"}},
      {{"@cdate !NUMGE 2009-08-14T00:00:00+09:00"}, {"cvdx:3", "cvdx:5"}},
      {{"@cdate NUMBT 2009-08-01T00:00:00+09:00 2009-08-31T00:00:00+09:00"}, {"cvdx:1", "cvdx:2", "cvdx:3", "cvdx:4"}},
      // No sender is an empty one: it holds no "tanaka", is not "suzuki", and begins with nothing.
      {{"@author ISTRINC tanaka"}, {"cvdx:1"}},
      {{"@author !ISTRINC tanaka"}, {"cvdx:2", "cvdx:3", "cvdx:4", "cvdx:5"}},
      {{"@author STRNE suzuki"}, {"cvdx:1", "cvdx:3", "cvdx:4", "cvdx:5"}},
      {{"@author !ISTRBW suz"}, {"cvdx:1", "cvdx:3", "cvdx:4", "cvdx:5"}},
      {{"@author !STRINC 田中"}, {"cvdx:1", "cvdx:2", "cvdx:4", "cvdx:5"}},
      // The name alone asks for the attribute.
      {{"@author"}, {"cvdx:1", "cvdx:2", "cvdx:3", "cvdx:4"}},
      {{"@author", "@author !ISTRINC tanaka"}, {"cvdx:2", "cvdx:3", "cvdx:4"}},
      // Whole numbers, "0x" hexadecimal, a unit (3m: 180 seconds): anything else is -1.
      {{"@size NUMLT 0"}, {"cvdx:5"}},
      {{"@size NUMEQ -1"}, {"cvdx:5"}},
      {{"@size NUMEQ 32"}, {"cvdx:3"}},
      {{"@size NUMGE 0"}, {"cvdx:1", "cvdx:2", "cvdx:3", "cvdx:4"}},
      {{"@size NUMGT 100"}, {"cvdx:2", "cvdx:4"}},
  };
  for (const auto& c : cases) {
    if (!CASE_CHECK_EQ(ctx, SearchUris(ctx, db.get(), c.expressions), c.expected)) {
      std::string joined;
      for (const auto& e : c.expressions) joined += "[" + e + "]";
      ctx.Check(false, joined.c_str(), __FILE__, __LINE__);
    }
  }
  // In a date order, no date is the oldest.
  CASE_CHECK_EQ(ctx, OrderedUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}, "@cdate NUMD"),
                std::string("cvdx:4 cvdx:2 cvdx:1 cvdx:3 cvdx:5"));
  CASE_CHECK_EQ(ctx, OrderedUris(ctx, db.get(), {"@uri ISTRBW cvdx:"}, "@cdate NUMA"),
                std::string("cvdx:5 cvdx:3 cvdx:1 cvdx:2 cvdx:4"));
}

}  // namespace

const std::vector<BehaviourCase>& AttributeCases() {
  static const std::vector<BehaviourCase> cases = {
      {"AMissingAttributeReadsAsAnEmptyValue", AMissingAttributeReadsAsAnEmptyValue},
  };
  return cases;
}
