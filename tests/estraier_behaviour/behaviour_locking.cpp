// The table's cases of locking between processes and of a writer that was killed: what makes the plug-in's jobs
// and the programs that read the index never wait on each other, and a killed job's index usable again. Each case
// runs a second process, estraier-holder (helper_process.h), against the same library.
#include <cstdio>
#include <string>

#include "behaviour_case.h"
#include "helper_process.h"

namespace {

// Creates the database "index" of the case with one document, closed again.
bool CreateIndex(CaseContext& ctx) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), kCreatingWriter, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr)) return false;
  PutDocument(ctx, db.get(), {"cvdx:Inbox:1", {}, {"one"}, {}});
  return CASE_CHECK(ctx, db.Close() != 0);
}

// The error code that estraier-holder's open gave, read from its ready file; -1 when it never wrote one.
int HolderOpenCode(const std::string& ready) {
  if (!WaitForFile(ready)) return -1;
  // Under Wine the renamed file can be seen a moment before it can be read; the holder wrote it whole.
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (std::FILE* file = std::fopen(ready.c_str(), "rb")) {
      int code = -1;
      const bool read = std::fscanf(file, "%d", &code) == 1;
      std::fclose(file);
      if (read) return code;
    }
    SleepMilliseconds(10);
  }
  return -1;
}

// Opens the case's database in this process and gives the error code (0 when it opened; it is closed again).
int OpenHere(CaseContext& ctx, int mode) {
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), mode, &ecode));
  return db ? 0 : ecode;
}

// Starts estraier-holder holding the case's database open with mode until the file release exists.
bool StartHolder(CaseContext& ctx, HelperProcess& holder, int mode, const std::string& ready,
                 const std::string& release) {
  if (!CASE_CHECK(ctx, holder.Start({ctx.Path("index"), "open", std::to_string(mode), ready, release}))) return false;
  return CASE_CHECK_EQ(ctx, HolderOpenCode(ready), 0);
}

void ReadersShareTheLockAndAWriterHoldsItAlone(CaseContext& ctx) {
  if (!CreateIndex(ctx)) return;
  {
    HelperProcess reader;
    if (!StartHolder(ctx, reader, ESTDBREADER, ctx.Path("reader-ready"), ctx.Path("reader-release"))) return;
    CASE_CHECK_EQ(ctx, OpenHere(ctx, kCreatingWriter | ESTDBLCKNB), 3);
    CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBWRITER | ESTDBLCKNB), 3);
    CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBREADER | ESTDBLCKNB), 0);  // two readers at once
    std::fclose(std::fopen(ctx.Path("reader-release").c_str(), "wb"));
    CASE_CHECK_EQ(ctx, reader.Wait(), 0);
  }
  {
    HelperProcess writer;
    if (!StartHolder(ctx, writer, ESTDBWRITER, ctx.Path("writer-ready"), ctx.Path("writer-release"))) return;
    CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBREADER | ESTDBLCKNB), 3);
    CASE_CHECK_EQ(ctx, OpenHere(ctx, kCreatingWriter | ESTDBLCKNB), 3);
    std::fclose(std::fopen(ctx.Path("writer-release").c_str(), "wb"));
    CASE_CHECK_EQ(ctx, writer.Wait(), 0);
  }
  CASE_CHECK_EQ(ctx, OpenHere(ctx, kCreatingWriter | ESTDBLCKNB), 0);
}

void AnOpenWithoutNoWaitWaitsUntilTheHolderCloses(CaseContext& ctx) {
  if (!CreateIndex(ctx)) return;
  struct Pair {
    int held;
    int waiting;
  };
  for (const Pair& pair : {Pair{ESTDBREADER, kCreatingWriter}, Pair{ESTDBWRITER, ESTDBREADER}}) {
    const std::string ready = ctx.Path("ready-" + std::to_string(pair.held));
    HelperProcess holder;
    if (!StartHolder(ctx, holder, pair.held, ready, "700")) return;
    CASE_CHECK_EQ(ctx, OpenHere(ctx, pair.waiting), 0);
    // The holder marks its close before it closes: an open that returned before that did not wait.
    CASE_CHECK(ctx, HelperFileExists(ready + ".closing"));
    CASE_CHECK_EQ(ctx, holder.Wait(), 0);
  }
}

void AKilledWriterLeavesTheDatabaseUnusableUntilRepaired(CaseContext& ctx) {
  HelperProcess killed;
  if (!CASE_CHECK(ctx, killed.Start({ctx.Path("index"), "killed-writer"}))) return;
  CASE_CHECK_EQ(ctx, killed.Wait(), 3);
  CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBREADER | ESTDBLCKNB), 4);
  CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBREADER), 4);
  CASE_CHECK_EQ(ctx, OpenHere(ctx, kCreatingWriter | ESTDBLCKNB), 4);
  // (A repair that succeeds need not set the error code.)
  int ecode = -1;
  CASE_CHECK(ctx, ctx.lib.est_db_repair(ctx.Path("index").c_str(), 0, &ecode) != 0);
  Database db(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), ESTDBREADER | ESTDBLCKNB, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
  // What was flushed before the kill is kept; what was put after it is gone.
  CASE_CHECK(ctx, ctx.lib.est_db_uri_to_id(db.get(), "cvdx:flushed") > 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_uri_to_id(db.get(), "cvdx:unflushed"), -1);
  db.Close();
  CASE_CHECK_EQ(ctx, OpenHere(ctx, kCreatingWriter | ESTDBLCKNB), 0);
}

// Within one process the library keeps a table of the databases it has open: a second open of one of them, for
// reading or writing, waiting or not, is refused at once with error 2 (access forbidden) until the first is closed;
// ESTDBNOLCK passes. Another database opens beside it.
void ASecondOpenInTheSameProcessIsRefusedAtOnce(CaseContext& ctx) {
  if (!CreateIndex(ctx)) return;
  for (int held : {ESTDBREADER, ESTDBWRITER}) {
    int ecode = -1;
    Database first(ctx.lib, ctx.lib.est_db_open(ctx.Path("index").c_str(), held, &ecode));
    if (!CASE_CHECK(ctx, first.get() != nullptr)) return;
    for (int mode : {ESTDBREADER, ESTDBREADER | ESTDBLCKNB, ESTDBWRITER, kCreatingWriter | ESTDBLCKNB}) {
      if (!CASE_CHECK_EQ(ctx, OpenHere(ctx, mode), 2))
        ctx.Check(false, ("held " + std::to_string(held) + ", opened " + std::to_string(mode)).c_str(), __FILE__,
                  __LINE__);
    }
    CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBREADER | ESTDBNOLCK), 0);
    Database other(ctx.lib, ctx.lib.est_db_open(ctx.Path("other").c_str(), kCreatingWriter, &ecode));
    CASE_CHECK(ctx, other.get() != nullptr);
  }
  CASE_CHECK_EQ(ctx, OpenHere(ctx, ESTDBREADER), 0);
}

}  // namespace

const std::vector<BehaviourCase>& LockingCases() {
  static const std::vector<BehaviourCase> cases = {
      {"ReadersShareTheLockAndAWriterHoldsItAlone", ReadersShareTheLockAndAWriterHoldsItAlone},
      {"AnOpenWithoutNoWaitWaitsUntilTheHolderCloses", AnOpenWithoutNoWaitWaitsUntilTheHolderCloses},
      {"AKilledWriterLeavesTheDatabaseUnusableUntilRepaired", AKilledWriterLeavesTheDatabaseUnusableUntilRepaired},
      {"ASecondOpenInTheSameProcessIsRefusedAtOnce", ASecondOpenInTheSameProcessIsRefusedAtOnce},
  };
  return cases;
}
