// Figures of conversations (not a test): an index of N generated messages stored as the index job stores them
// (decoded, Corvidex.conf's conversations=on), among them four conversations of 1, 20, 200 and 2,000 messages; then
// the time FindConversation takes from a hit at the start, the middle and the end of each (the fastest of three
// runs each, and the slowest of those), with the library the binding finds (natively LD_LIBRARY_PATH's
// libestraier.so). With --without, the same index is also made without the setting, for the cost of storing and the
// size on disk. The links are filed in the index's link table, as the job files them; with --attribute-indexes in the
// library's attribute indexes instead.
//   conversation_bench [--attribute-indexes] [--without | --existing | --census] FOLDER MESSAGES
//   (--existing: measure FOLDER/with again; --census: time the open of FOLDER/with that counts its link table anew
//   from its documents, as after a table was lost)
// The rest of the messages are in conversations of 1 to 8; of the replies a third write In-Reply-To alone, a third
// References alone (kept to the first and the last nine ids, as mail programs trim it) and a third both; one message
// in fifty of the large conversations was deleted, so that they hold placeholders.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "conversation.h"
#include "conversation_sizes.h"
#include "index/estraier_db.h"
#include "index/index_reader.h"
#include "index/link_table_of_index.h"
#include "index/message_indexer.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Generated {
  std::string path;
  std::string raw;
  bool stored = true;
};

std::string Id(long n) { return "<" + std::to_string(n) + ".1713150000@mail.example.jp>"; }

class CStoreGenerator {
 public:
  explicit CStoreGenerator(long messages) : m_messages(messages) {}

  // Calls take(message) for every message, the four measured conversations first.
  template <class Take>
  void Generate(Take&& take) {
    for (const long size : kMeasured) Conversation(size, take, true);
    while (m_next < m_messages) Conversation(1 + static_cast<long>(m_random() % 8), take, false);
  }

  static constexpr long kMeasured[] = {1, 20, 200, 2000};
  // The first message number of each measured conversation.
  std::vector<long> firsts;

 private:
  template <class Take>
  void Conversation(long size, Take& take, bool measured) {
    const long first = m_next;
    if (measured) firsts.push_back(first);
    std::vector<std::vector<long>> ancestors;  // of each message of the conversation, oldest first
    for (long i = 0; i < size && m_next < m_messages; ++i, ++m_next) {
      std::vector<long> chain;
      if (i > 0) {
        // A bushy tree: an answer to one of the last few messages.
        const long parent = first + i - 1 - static_cast<long>(m_random() % std::min<long>(i, 5));
        chain = ancestors[static_cast<std::size_t>(parent - first)];
        chain.push_back(parent);
      }
      ancestors.push_back(chain);
      std::string links = "Message-ID: " + Id(m_next) + "\r\n";
      const int style = static_cast<int>(m_next % 3);
      if (!chain.empty() && style != 1) links += "In-Reply-To: " + Id(chain.back()) + "\r\n";
      if (!chain.empty() && style != 0) {
        links += "References:";
        for (std::size_t k = 0; k < chain.size(); ++k) {
          if (k == 0 || chain.size() - k <= 9) links += "\r\n " + Id(chain[k]);
        }
        links += "\r\n";
      }
      Generated message;
      message.path = (m_next % 4 == 0 ? "sent\\" : "inbox\\") + std::to_string(m_next) + ".eml";
      message.raw =
          "From: =?UTF-8?B?5bGx55Sw?= <yamada@example.jp>\r\nSubject: Re: =?UTF-8?B?6KaL56mN44KK?=\r\n"
          "Date: Mon, 15 Apr 2024 10:00:00 +0900\r\n" +
          links + "Content-Type: text/plain; charset=UTF-8\r\n\r\n" +
          "お世話になっております。見積りの件、承知しました。item" + std::to_string(m_next) +
          " について、来週の打ち合わせで確認させてください。\r\n";
      message.stored = !(size > 20 && i > 0 && i % 50 == 0);
      take(message);
    }
  }

  long m_messages;
  long m_next = 0;
  std::mt19937 m_random{37};
};

std::uintmax_t FolderSize(const fs::path& folder) {
  std::uintmax_t size = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) size += entry.file_size();
  }
  return size;
}

bool Build(const fs::path& folder, long messages, bool conversations, CEstraierDb::LinkStore store,
           std::vector<long>& firsts) {
  CEstraierDb db;
  if (!db.IsLoaded()) {
    std::fprintf(stderr, "the full-text library cannot be bound\n");
    return false;
  }
  db.KeepConversationLinks(conversations, store);
  if (!db.Open(folder.string().c_str())) {
    std::fprintf(stderr, "cannot open %s (error %d)\n", folder.string().c_str(), db.LastErrorCode());
    return false;
  }
  CMessageIndexer indexer(db, false, DocumentFormat::kDecoded);
  CStoreGenerator generator(messages);
  const Clock::time_point start = Clock::now();
  long stored = 0;
  generator.Generate([&](const Generated& message) {
    if (message.stored)
      stored +=
          indexer.Index(message.path.c_str(), message.raw, [] { return nullptr; }) == CMessageIndexer::Outcome::kStored;
  });
  db.Close();
  const double seconds = Milliseconds(start) / 1000;
  std::printf("%-14s %9ld documents in %7.1f s (%6.3f ms a message), index %7.1f MiB\n",
              conversations ? "conversations" : "without", stored, seconds, seconds * 1000 / stored,
              FolderSize(folder) / 1048576.0);
  firsts = generator.firsts;
  return true;
}

void Measure(const fs::path& folder, const std::vector<long>& firsts) {
  CEstraierDb library;
  CIndexReader index(library.Api(), folder.string().c_str());
  if (!index.Get()) {
    std::fprintf(stderr, "cannot open %s: %s\n", folder.string().c_str(), index.ErrorText());
    return;
  }
  const std::optional<CLinkTableReader> table = LinkTableOfIndex(library.Api(), index.Get(), folder.string());
  std::printf("links: %s\n", table ? "the link table" : "attribute searches");
  const corvidex_search::DatabasePair pair{index.Get(), nullptr, table ? &*table : nullptr};
  std::printf("%-13s %-7s %7s %11s %11s\n", "conversation", "hit", "lines", "fastest ms", "of 3 runs");
  for (std::size_t c = 0; c < firsts.size(); ++c) {
    const long size = CStoreGenerator::kMeasured[c];
    for (const auto& [where, offset] : {std::pair{"first", 0L}, {"middle", size / 2 + 1}, {"last", size - 1}}) {
      if (offset >= size || (size > 20 && offset > 0 && offset % 50 == 0)) continue;
      const long n = firsts[c] + offset;
      const std::string uri = std::string("cvdx:") + (n % 4 == 0 ? "sent\\" : "inbox\\") + std::to_string(n) + ".eml";
      corvidex_search::SearchHit hit;
      hit.id = library.Api().est_db_uri_to_id(index.Get(), uri.c_str());
      double fastest = 1e9, slowest = 0;
      std::size_t lines = 0;
      for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        const auto conversation = corvidex_search::FindConversation(library.Api(), pair, hit);
        const double ms = Milliseconds(start);
        fastest = std::min(fastest, ms);
        slowest = std::max(slowest, ms);
        lines = conversation ? conversation->lines.size() : 0;
      }
      std::printf("%-13ld %-7s %7zu %11.2f %11.2f\n", size, where, lines, fastest, slowest);
    }
  }
  // The search window's page: the sizes of the conversations of 100 hits, here the 100 documents stored first (the
  // measured conversations begin there, so the page holds conversations past the sizes' cap too).
  std::vector<corvidex_search::RankedHit> page(100);
  for (std::size_t i = 0; i < page.size(); ++i) page[i].hit.id = static_cast<int>(i + 1);
  double fastest = 1e9;
  int counted = 0;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    const auto sizes = corvidex_search::ConversationSizesOf(library.Api(), pair, page);
    fastest = std::min(fastest, Milliseconds(start));
    counted = static_cast<int>(std::count_if(sizes.begin(), sizes.end(), [](const auto& size) { return size; }));
  }
  std::printf("sizes of a page of %zu hits: %d counted, fastest of 3 runs %.2f ms\n", page.size(), counted, fastest);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool attributeIndexes = !args.empty() && args[0] == "--attribute-indexes";
  if (attributeIndexes) args.erase(args.begin());
  const auto store = attributeIndexes ? CEstraierDb::LinkStore::kAttributeIndexes : CEstraierDb::LinkStore::kLinkTable;
  const bool without = !args.empty() && args[0] == "--without";
  if (without) args.erase(args.begin());
  const bool existing = !args.empty() && args[0] == "--existing";
  if (existing) args.erase(args.begin());
  const bool census = !args.empty() && args[0] == "--census";
  if (census) args.erase(args.begin());
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "usage: conversation_bench [--attribute-indexes] [--without | --existing | --census] FOLDER "
                 "MESSAGES\n");
    return 2;
  }
  const fs::path folder = args[0];
  const long messages = std::stol(args[1]);
  std::vector<long> firsts;
  if (census) {
    const std::string index = (folder / "with").string();
    fs::remove(LinkTablePath(index));
    CEstraierDb db;
    db.KeepConversationLinks(true, CEstraierDb::LinkStore::kLinkTable);
    const Clock::time_point start = Clock::now();
    const bool opened = db.Open(index.c_str());
    const double counted = Milliseconds(start);
    const bool table = db.FilesLinksInTable();
    const int documents = db.GetDocNum();
    db.Close();
    std::printf("the open that counts the link table of %d documents: %.0f ms%s\n", documents, counted,
                opened && table ? "" : " (failed)");
    return opened ? 0 : 1;
  }
  if (existing) {  // the index that an earlier run made in FOLDER/with, of as many messages
    CStoreGenerator generator(messages);
    generator.Generate([](const Generated&) {});
    Measure(folder / "with", generator.firsts);
    return 0;
  }
  if (without) {
    fs::remove_all(folder / "without");
    if (!Build(folder / "without", messages, false, store, firsts)) return 1;
    fs::remove_all(folder / "without");
  }
  fs::remove_all(folder / "with");
  if (!Build(folder / "with", messages, true, store, firsts)) return 1;
  Measure(folder / "with", firsts);
  return 0;
}
