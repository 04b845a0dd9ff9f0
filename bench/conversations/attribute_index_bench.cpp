// Figures of the library's string attribute indexes (not a test): N small documents with three attributes of
// 22 characters each are put into a new database without attribute indexes, with an index on each attribute and
// values in no order (as Message-ID digests come), and with indexes and values in increasing order; the puts and
// the close are timed apart (the close writes the indexes' leaves). It tells what the links of conversations=on cost
// and why: a B+ tree fed keys in no order touches every leaf between two writes and, once its leaves outgrow their
// cache, swaps one for nearly every put.
//   attribute_index_bench FOLDER [DOCUMENTS...]   (default 30000 100000; natively LD_LIBRARY_PATH's library)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "index/estraier_db.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

enum class Values { kNoIndex, kNoOrder, kIncreasing };
constexpr int kAttributes = 3;

struct Figures {
  double puts = 0, close = 0;
};

std::string RandomValue(std::mt19937& random) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string value(22, ' ');
  for (char& c : value) c = kDigits[random() % 64];
  return value;
}

bool Run(const CEstraierApi& api, const fs::path& folder, long documents, Values values, Figures& figures) {
  fs::remove_all(folder);
  int ecode = 0;
  ESTDB* db = api.est_db_open(folder.string().c_str(), ESTDBWRITER | ESTDBCREAT, &ecode);
  if (!db) return false;
  api.est_db_set_cache_size(db, 32 << 20, -1, -1, -1);  // as the index job sets it
  const char* names[kAttributes] = {"cvdx-a", "cvdx-b", "cvdx-c"};
  if (values != Values::kNoIndex) {
    for (const char* name : names) api.est_db_add_attr_index(db, name, ESTIDXATTRSTR);
  }
  std::mt19937 random(7);
  const auto started = Clock::now();
  bool ok = true;
  for (long n = 0; n < documents && ok; ++n) {
    ESTDOC* doc = api.est_doc_new();
    const std::string uri = "cvdx:bench:" + std::to_string(n) + ".eml";
    api.est_doc_add_attr(doc, "@uri", uri.c_str());
    for (int a = 0; a < kAttributes; ++a) {
      char increasing[32];
      std::snprintf(increasing, sizeof increasing, "%022ld", n * kAttributes + a);
      const std::string value = values == Values::kIncreasing ? std::string(increasing) : RandomValue(random);
      api.est_doc_add_attr(doc, names[a], value.c_str());
    }
    const std::string text = "word" + std::to_string(n % 1000) + " text" + std::to_string(n % 37) + " common";
    api.est_doc_add_text(doc, text.c_str());
    ok = api.est_db_put_doc(db, doc, 0) != 0;
    api.est_doc_delete(doc);
  }
  figures.puts = Seconds(started);
  const auto closing = Clock::now();
  ok = api.est_db_close(db, &ecode) != 0 && ok;
  figures.close = Seconds(closing);
  fs::remove_all(folder);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: attribute_index_bench FOLDER [DOCUMENTS...]\n");
    return 2;
  }
  CEstraierDb library;
  if (!library.IsLoaded()) {
    std::fprintf(stderr, "the full-text library cannot be bound\n");
    return 1;
  }
  std::vector<long> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {30000, 100000};
  const fs::path folder = fs::path(argv[1]) / "attribute-index-bench";
  std::printf("%-10s %-24s %8s %8s %8s %12s\n", "documents", "attribute indexes", "puts s", "close s", "total s",
              "us/document");
  for (const long documents : sizes) {
    for (const auto& [values, label] :
         {std::pair{Values::kNoIndex, "none"}, std::pair{Values::kNoOrder, "3, values in no order"},
          std::pair{Values::kIncreasing, "3, values increasing"}}) {
      Figures best{1e9, 1e9};
      for (int run = 0; run < 3; ++run) {  // the fastest of three
        Figures figures;
        if (!Run(library.Api(), folder, documents, values, figures)) {
          std::fprintf(stderr, "the library failed\n");
          return 1;
        }
        if (figures.puts + figures.close < best.puts + best.close) best = figures;
      }
      const double total = best.puts + best.close;
      std::printf("%-10ld %-24s %8.3f %8.3f %8.3f %12.2f\n", documents, label, best.puts, best.close, total,
                  total / static_cast<double>(documents) * 1e6);
    }
  }
  return 0;
}
