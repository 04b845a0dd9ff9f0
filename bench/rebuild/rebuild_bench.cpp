// Documents per second of a rebuild of the index (every document copied into a new database beside it, which then
// takes its place) against a first index of the same messages (each message parsed and put, as the index job does
// after the client has given its text), with the stand-in full-text library of this build, or the library that
// ESTRAIER_LIBRARY names (the real one: build/estraier/native/lib/libestraier.so). Prints figures.
//   [ESTRAIER_LIBRARY=...] corvidex_rebuild_bench [DOCUMENTS...]     (default 10000 50000)
#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "index/estraier_db.h"
#include "index/index_files.h"
#include "index/index_rebuild.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

const CModuleLoader kBuildLoader{
    [] {
      const char* chosen = std::getenv("ESTRAIER_LIBRARY");
      const std::string library = chosen && *chosen ? chosen : MAILINDEX_BIN_DIR "/libestraier.so";
      return static_cast<ModuleHandle>(dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL));
    },
    CModuleLoader::System().openRuntimeLibrary,
    CModuleLoader::System().findSymbol,
    CModuleLoader::System().closeModule,
};

// A message of about 3 KB whose words vary from message to message, as the client gives it (in UTF-8).
std::string Message(int n) {
  static const char* const kJapanese[] = {"会議の議事録を送ります。", "明日の打ち合わせは十時からです。",
                                          "資料を添付しましたのでご確認ください。", "よろしくお願いいたします。"};
  std::string text = "From: Taro <taro@example.jp>\r\nTo: Hanako <hanako@example.jp>\r\nSubject: 件名 number " +
                     std::to_string(n) + "\r\nDate: Wed, 02 Jun 2004 12:34:56 +0900\r\nMessage-ID: <" +
                     std::to_string(n) + "@example.jp>\r\n\r\n";
  unsigned seed = static_cast<unsigned>(n) * 2654435761u;
  while (text.size() < 3000) {
    seed = seed * 1103515245u + 12345u;
    text += kJapanese[(seed >> 16) % 4];
    text += " word" + std::to_string((seed >> 8) % 20000) + " item" + std::to_string(n % 997) + "\r\n";
  }
  return text;
}

void Run(int documents, const std::filesystem::path& root) {
  const std::string index = (root / "index").string();
  Clock::time_point start = Clock::now();
  {
    CEstraierDb db(kBuildLoader);
    if (!db.Open(index.c_str())) {
      std::fprintf(stderr, "cannot open %s\n", index.c_str());
      std::exit(1);
    }
    for (int n = 0; n < documents; ++n) {
      const std::string path = "Z:\\store\\Account\\taro\\folder" + std::to_string(n % 50) + ":" + std::to_string(n);
      db.PutMessage(path.c_str(), Message(n).c_str());
    }
    db.Flush();
    db.Close();
  }
  const double first = Seconds(start);
  const double indexMiB = static_cast<double>(FolderSize(index)) / (1 << 20);

  start = Clock::now();
  CEstraierDb source(kBuildLoader);
  source.OpenReader(index.c_str());
  const RebuildFolders folders = RebuildFoldersOf(index);
  const CopyOutcome copy = CopyIntoRebuiltIndex(source, folders, [](unsigned, std::size_t) { return true; });
  const double copied = Seconds(start);
  source.Close();
  const Clock::time_point swapStart = Clock::now();
  const bool swapped = copy.result == CopyOutcome::Result::kComplete && SwapInRebuiltIndex(folders);
  const double swap = Seconds(swapStart);
  const double rebuild = Seconds(start);
  if (!swapped || copy.copied != static_cast<unsigned>(documents)) {
    std::fprintf(stderr, "the rebuild failed: %u of %d copied\n", copy.copied, documents);
    std::exit(1);
  }
  std::printf(
      "%6d documents, %6.1f MiB index: first index %6.2f s (%6.0f documents/s); rebuild %6.2f s "
      "(%6.0f documents/s; copy %.2f s, swap %.3f s): %.2f times the first index's speed\n",
      documents, indexMiB, first, documents / first, rebuild, documents / rebuild, copied, swap, first / rebuild);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 50000};
  for (int documents : sizes) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("corvidex-rebuild-bench-" + std::to_string(documents));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Run(documents, root);
    std::filesystem::remove_all(root);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %ld MiB\n", usage.ru_maxrss / 1024);
  return 0;
}
