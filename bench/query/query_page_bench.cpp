// From a query as typed to the first page of hits, step by step, on an existing index: read the query
// (UnderstandQuery), open the index as a reader that does not wait, search and read the first page of 100 hits
// (newest first when the query wants no word, as the search programs do), close. Each query runs five times; the
// steps of the fastest run are printed. The full-text library is the one that the binding finds (natively
// libestraier.so of LD_LIBRARY_PATH: the stand-in).
//   query_page_bench INDEX [QUERY]...   (default: a word, two words, and two words with from: and a date range)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hit_page.h"
#include "index/index_reader.h"
#include "query_language.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPageSize = 100;
constexpr int kRuns = 5;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Steps {
  double read = 1e9, open = 1e9, searchAndPage = 1e9, close = 1e9, whole = 1e9;
  int total = 0, shown = 0;
};

bool Measure(const CEstraierApi& api, const char* index, const std::string& text, Steps& best) {
  // The clock of the figures: 2004-06-20 in Japan, so that the generated index's dates lie in the ranges asked.
  const corvidex_search::QueryClock clock{1087700000, 540};
  const Clock::time_point start = Clock::now();
  const corvidex_search::UnderstoodQuery understood = corvidex_search::UnderstandQuery(text, clock);
  const double read = Milliseconds(start);
  Clock::time_point step = Clock::now();
  CIndexReader reader(api, index);
  if (!reader.Get()) {
    std::fprintf(stderr, "cannot open %s: %s\n", index, reader.ErrorText());
    return false;
  }
  const double open = Milliseconds(step);
  step = Clock::now();
  const auto page = corvidex_search::SearchHitPage(api, reader.Get(), understood.query,
                                                   understood.hasWords ? "" : "@cdate NUMD", 0, kPageSize);
  const double searchAndPage = Milliseconds(step);
  if (!page) return false;
  step = Clock::now();
  reader.Close();
  const double close = Milliseconds(step);
  const double whole = Milliseconds(start);
  if (whole < best.whole) {
    best = Steps{read, open, searchAndPage, close, whole, page->total, static_cast<int>(page->hits.size())};
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: query_page_bench INDEX [QUERY]...\n");
    return 2;
  }
  std::vector<std::string> queries(argv + 2, argv + argc);
  if (queries.empty()) {
    queries = {"打ち合わせ", "打ち合わせ item42", "from:taro after:2004-06-01 before:2004-07-01 打ち合わせ item42",
               "from:taro date:2004-06"};
  }
  CEstraierApi api;
  api.LoadLibraries();
  if (!api.Bind()) {
    std::fprintf(stderr, "the full-text library cannot be bound\n");
    return 1;
  }
  std::printf("%-58s %6s %5s %8s %8s %10s %8s %8s\n", "query", "hits", "shown", "read ms", "open ms", "search ms",
              "close ms", "whole ms");
  for (const std::string& query : queries) {
    Steps best;
    for (int run = 0; run < kRuns; ++run) {
      if (!Measure(api, argv[1], query, best)) return 1;
    }
    std::printf("%-58s %6d %5d %8.3f %8.1f %10.1f %8.1f %8.1f\n", query.c_str(), best.total, best.shown, best.read,
                best.open, best.searchAndPage, best.close, best.whole);
  }
  return 0;
}
