// The table's cases of search phrases. In the default syntax, words separated by spaces are one phrase that must
// occur adjacent and in order, and AND, OR and ANDNOT join phrases; with ESTCONDSIMPLE, spaces mean AND, "|" OR,
// "!" NOT, and a quoted phrase is a phrase. Both search programs rely on AND to find messages whose words lie apart.
#include <set>
#include <string>

#include "behaviour_case.h"

namespace {

using Uris = std::set<std::string>;

struct PhraseCase {
  const char* phrase;
  Uris expected;
};

// A small store of Japanese and Latin texts, one hidden text among them; flushed, so that an index of words is
// used if the library has one.
bool PutPhraseDocuments(CaseContext& ctx, ESTDB* db) {
  PutDocument(ctx, db, {"cvdx:1", {}, {"紅葉狩りについて、温泉旅館の件"}, {}});
  PutDocument(ctx, db, {"cvdx:2", {}, {"温泉旅館の予約と紅葉狩り"}, {}});
  PutDocument(ctx, db, {"cvdx:3", {}, {"The quick brown fox jumps"}, {}});
  PutDocument(ctx, db, {"cvdx:4", {}, {"a lazy dog"}, {"quick subject"}});
  PutDocument(ctx, db, {"cvdx:5", {}, {"Brown and quick fox"}, {}});
  return CASE_CHECK(ctx, ctx.lib.est_db_flush(db, -1) != 0);
}

void RunPhraseCases(CaseContext& ctx, ESTDB* db, int options, const std::vector<PhraseCase>& cases) {
  for (const auto& c : cases) {
    if (!CASE_CHECK_EQ(ctx, SearchUris(ctx, db, {}, c.phrase, options), c.expected))
      ctx.Check(false, c.phrase, __FILE__, __LINE__);
  }
}

void WordsSeparatedBySpacesMustBeAdjacentAndInOrder(CaseContext& ctx) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr) || !PutPhraseDocuments(ctx, db.get())) return;
  RunPhraseCases(ctx, db.get(), 0,
                 {
                     {"紅葉狩り について", {"cvdx:1"}},
                     {"紅葉狩りについて", {"cvdx:1"}},
                     {"紅葉狩り 温泉旅館", {}},
                     {"について 温泉旅館", {}},
                     {"温泉旅館", {"cvdx:1", "cvdx:2"}},  // Japanese words without spaces between them
                     {"旅館の", {"cvdx:1", "cvdx:2"}},
                     {"quick brown", {"cvdx:3"}},
                     {"brown quick", {}},  // the order counts
                     {"quick fox", {"cvdx:5"}},
                     {"quick jumps", {}},
                     {"brown and quick", {"cvdx:5"}},  // lower case: words, not the operator
                 });
}

void AndOrAndNotJoinPhrases(CaseContext& ctx) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr) || !PutPhraseDocuments(ctx, db.get())) return;
  RunPhraseCases(ctx, db.get(), 0,
                 {
                     {"紅葉狩り AND 温泉旅館", {"cvdx:1", "cvdx:2"}},
                     {"について AND 温泉旅館", {"cvdx:1"}},
                     {"quick AND fox", {"cvdx:3", "cvdx:5"}},
                     {"dog AND quick", {"cvdx:4"}},  // text and hidden text together
                     {"fox AND 温泉旅館", {}},
                     {"quick brown AND jumps", {"cvdx:3"}},
                     {"quick fox OR lazy dog", {"cvdx:4", "cvdx:5"}},
                     {"紅葉狩りについて OR brown fox", {"cvdx:1", "cvdx:3"}},
                     {"quick ANDNOT brown", {"cvdx:4"}},
                     {"quick ANDNOT quick brown", {"cvdx:4", "cvdx:5"}},
                     {"温泉旅館 ANDNOT 紅葉狩り について", {"cvdx:2"}},
                     // An operator with nothing before it since the last AND or ANDNOT is passed over.
                     {"ANDNOT brown", {"cvdx:3", "cvdx:5"}},
                     {"OR lazy", {"cvdx:4"}},
                     {"quick AND ANDNOT brown", {"cvdx:3", "cvdx:5"}},
                     {"quick ANDNOT AND brown", {"cvdx:4"}},
                     {"quick OR ANDNOT brown", {"cvdx:4"}},
                     {"brown ANDNOT", {"cvdx:3", "cvdx:5"}},
                 });
}

void SimplifiedSyntaxAndsWordsAndQuotesPhrases(CaseContext& ctx) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr) || !PutPhraseDocuments(ctx, db.get())) return;
  RunPhraseCases(ctx, db.get(), ESTCONDSIMPLE,
                 {
                     {"紅葉狩り 温泉旅館", {"cvdx:1", "cvdx:2"}},
                     {"について 温泉旅館", {"cvdx:1"}},
                     {"fox quick", {"cvdx:3", "cvdx:5"}},
                     {"fox | dog", {"cvdx:3", "cvdx:4", "cvdx:5"}},
                     {"について | lazy", {"cvdx:1", "cvdx:4"}},
                     {"quick !brown", {"cvdx:4"}},
                     {"温泉旅館 !について", {"cvdx:2"}},
                     {"\"quick fox\"", {"cvdx:5"}},
                     {"\"brown quick\"", {}},
                     {"\"紅葉狩り について\"", {"cvdx:1"}},
                     {"\"紅葉狩り 温泉旅館\"", {}},
                     {"quick !\"quick brown\"", {"cvdx:4", "cvdx:5"}},
                 });
}

}  // namespace

const std::vector<BehaviourCase>& PhraseCases() {
  static const std::vector<BehaviourCase> cases = {
      {"WordsSeparatedBySpacesMustBeAdjacentAndInOrder", WordsSeparatedBySpacesMustBeAdjacentAndInOrder},
      {"AndOrAndNotJoinPhrases", AndOrAndNotJoinPhrases},
      {"SimplifiedSyntaxAndsWordsAndQuotesPhrases", SimplifiedSyntaxAndsWordsAndQuotesPhrases},
  };
  return cases;
}
