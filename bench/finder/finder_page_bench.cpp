// What the search window does for one search, step by step, on an existing index: open as a reader that does not
// wait (and the recent-mail database INDEX.recent beside it when there is one), search (the library's skip, no max;
// with a recent database that has hits, both searched and merged), read the first page of hits, make the snippet of
// the first hit, close. Each query runs three times; the steps of the fastest run are printed, in milliseconds ("whole"
// is what the window waits for: open, one search with its page, snippet, close). The full-text library is the one that
// the binding finds (natively libestraier.so of LD_LIBRARY_PATH: the stand-in).
//   finder_page_bench INDEX [QUERY]...     (default queries: a common word, a rare word, a subject filter; each
//                                          QUERY is what the window's box would hold)
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "finder_query.h"
#include "hit_page.h"
#include "hit_snippet.h"
#include "database_pair.h"
#include "query_clock.h"
#include "result_paging.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Steps {
  double open = 1e9, search = 1e9, page = 1e9, snippet = 1e9, close = 1e9, whole = 1e9;
  int total = 0, shown = 0;
};

bool Measure(const CEstraierApi& api, const char* index, const corvidex_finder::FinderQuery& query, Steps& best) {
  const Clock::time_point start = Clock::now();
  Clock::time_point step = start;
  std::optional<corvidex_search::CDatabasePairReader> databases(std::in_place, api, index);
  if (!databases->Ok()) {
    std::fprintf(stderr, "cannot open %s: error %d\n", databases->Failure()->path.c_str(),
                 databases->Failure()->errorCode);
    return false;
  }
  const corvidex_search::DatabasePair pair = databases->Get();
  const double open = Milliseconds(step);
  step = Clock::now();
  const auto page =
      corvidex_search::SearchHitPage(api, pair, query.query, query.orderExpression, 0, corvidex_finder::kPageSize);
  const double searchAndPage = Milliseconds(step);
  if (!page) return false;
  // The window's own share of that: reading the page's hits (URI, date, sender, subject), measured again alone.
  step = Clock::now();
  for (const auto& ranked : page->hits) corvidex_search::ReadHit(api, pair.Of(ranked.hit.database), ranked.hit.id);
  const double pageRead = Milliseconds(step);
  const double search = searchAndPage - pageRead;
  step = Clock::now();
  if (!page->hits.empty()) {
    const corvidex_search::SearchHit& first = page->hits[0].hit;
    corvidex_search::MakeHitSnippet(api, pair.Of(first.database), first.id, query.words);
  }
  const double snippet = Milliseconds(step);
  step = Clock::now();
  databases.reset();
  const double close = Milliseconds(step);
  const double whole = Milliseconds(start) - pageRead;  // the window reads the page once
  if (whole < best.whole)
    best = Steps{open, search, pageRead, snippet, close, whole, page->total, static_cast<int>(page->hits.size())};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: finder_page_bench INDEX [WORDS]...\n");
    return 2;
  }
  std::vector<std::string> queries(argv + 2, argv + argc);
  if (queries.empty()) queries = {"打ち合わせ", "item42", "subject:\"number 4242\""};
  CEstraierApi api;
  api.LoadLibraries();
  if (!api.Bind()) {
    std::fprintf(stderr, "the full-text library cannot be bound\n");
    return 1;
  }
  std::printf("%-22s %7s %6s %9s %10s %9s %11s %9s %9s\n", "query", "hits", "shown", "open ms", "search ms", "page ms",
              "snippet ms", "close ms", "whole ms");
  for (const std::string& box : queries) {
    const auto query = corvidex_finder::BuildFinderQuery(box, {}, corvidex_search::CurrentQueryClock());
    Steps best;
    for (int round = 0; round < 3; ++round) {
      if (!Measure(api, argv[1], query, best)) return 1;
    }
    std::printf("%-22s %7d %6d %9.1f %10.1f %9.1f %11.1f %9.1f %9.1f\n", box.c_str(), best.total, best.shown, best.open,
                best.search, best.page, best.snippet, best.close, best.whole);
  }
  return 0;
}
