// Figures of the index's conversation link table (not a test): for a table of N records (about three a message),
// the time to write it from a census, to commit a quiet update's journal of 20 records into it (the table is written
// anew), to load it for reading (header, fences), and to look up 2,000 values (a conversation of 2,000 messages asks
// about that many ids).
//   link_table_bench FOLDER [RECORDS...]   (default 300000 1000000 3000000)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "index/conversation_link_table.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string Value(std::uint64_t n) { return "<" + std::to_string(n * 2654435761u) + ".bench@example.jp>"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: link_table_bench FOLDER [RECORDS...]\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::vector<std::uint32_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(static_cast<std::uint32_t>(std::stoul(argv[i])));
  if (sizes.empty()) sizes = {300000, 1000000, 3000000};
  std::printf("%10s %12s %12s %12s %16s %10s\n", "records", "census ms", "commit ms", "load ms", "2,000 finds ms",
              "MiB");
  for (const std::uint32_t size : sizes) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<LinkRecord> records;
    records.reserve(size);
    for (std::uint32_t i = 0; i < size; ++i) {
      records.push_back({LinkHashOf(Value(i / 3)), i / 3 + 1, static_cast<LinkKind>(i % 3 + 1)});
    }
    Clock::time_point start = Clock::now();
    if (!WriteLinkTable(folder.string(), std::move(records))) return 1;
    const double census = Milliseconds(start);
    CLinkJournal journal(folder.string());
    for (std::uint32_t i = 0; i < 20; ++i) journal.Append({{LinkHashOf(Value(size + i)), size + i, LinkKind::kId}});
    journal.Close();
    start = Clock::now();
    if (!CommitLinkJournal(folder.string())) return 1;
    const double commit = Milliseconds(start);
    start = Clock::now();
    const std::optional<CLinkTableReader> reader = CLinkTableReader::Load(folder.string());
    const double load = Milliseconds(start);
    if (!reader) return 1;
    std::mt19937 random(7);
    std::vector<LinkRecord> found;
    std::size_t hits = 0;
    start = Clock::now();
    for (int i = 0; i < 2000; ++i) {
      if (!reader->Find(Value(random() % (size / 3)), found)) return 1;
      hits += found.size();
    }
    const double finds = Milliseconds(start);
    std::printf("%10u %12.1f %12.1f %12.2f %16.1f %10.1f   (%zu records found)\n", size, census, commit, load, finds,
                fs::file_size(LinkTablePath(folder.string())) / 1048576.0, hits);
  }
  fs::remove_all(folder);
  return 0;
}
