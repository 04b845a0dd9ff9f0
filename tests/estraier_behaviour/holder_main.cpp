// estraier-holder: the second process of the behaviour table's locking cases, loading the same library under test.
//   estraier-holder DATABASE open MODE READY HOLD
//     Opens the database with MODE (decimal open mode), then writes the open's error code to the file READY. When
//     it opened, it holds the database for HOLD milliseconds (digits) or until the file HOLD exists, creates the
//     file READY.closing and closes. Exit status 0 when it opened, 2 when not.
//   estraier-holder DATABASE killed-writer
//     Opens as a creating writer, puts cvdx:flushed, flushes, puts cvdx:unflushed and ends at once without
//     closing, as a killed job would. Exit status 3 (2 when the open failed).
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "behaviour_case.h"
#include "helper_process.h"

namespace {

bool WriteFile(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  if (std::fclose(file) != 0 || !written) return false;
  // Renamed into place, so that a reader of the file never sees it half written.
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void Hold(const std::string& hold) {
  if (!hold.empty() && hold.find_first_not_of("0123456789") == std::string::npos) {
    SleepMilliseconds(static_cast<unsigned>(std::strtoul(hold.c_str(), nullptr, 10)));
  } else {
    WaitForFile(hold);
  }
}

bool Put(LibraryUnderTest& lib, ESTDB* db, const char* uri) {
  ESTDOC* doc = lib.est_doc_new();
  lib.est_doc_add_attr(doc, "@uri", uri);
  lib.est_doc_add_text(doc, "text of a document");
  const bool ok = lib.est_db_put_doc(db, doc, ESTPDCLEAN) != 0;
  lib.est_doc_delete(doc);
  return ok;
}

[[noreturn]] void EndAtOnce() {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 3);
#endif
  std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string action = argc > 2 ? argv[2] : "";
  if (!(action == "open" && argc == 6) && !(action == "killed-writer" && argc == 3)) {
    std::fprintf(stderr, "usage: estraier-holder DATABASE open MODE READY HOLD | DATABASE killed-writer\n");
    return 1;
  }
  LibraryUnderTest& lib = TheLibrary();
  // Only what this program calls must be there: the table also runs against libraries that lack other names.
  if (!lib.Load() || !lib.est_db_open || !lib.est_db_close || !lib.est_db_flush || !lib.est_db_put_doc ||
      !lib.est_doc_new || !lib.est_doc_add_attr || !lib.est_doc_add_text || !lib.est_doc_delete) {
    std::fprintf(stderr, "estraier-holder: cannot load %s: %s\n", lib.path.c_str(), lib.loadError.c_str());
    return 1;
  }
  int ecode = -1;
  if (action == "killed-writer") {
    ESTDB* db = lib.est_db_open(argv[1], kCreatingWriter, &ecode);
    if (!db) return 2;
    Put(lib, db, "cvdx:flushed");
    lib.est_db_flush(db, -1);
    Put(lib, db, "cvdx:unflushed");
    EndAtOnce();
  }
  ESTDB* db = lib.est_db_open(argv[1], std::atoi(argv[3]), &ecode);
  const std::string ready = argv[4];
  if (!WriteFile(ready, std::to_string(db ? 0 : ecode))) return 1;
  if (!db) return 2;
  Hold(argv[5]);
  WriteFile(ready + ".closing", "");
  lib.est_db_close(db, &ecode);
  return 0;
}
