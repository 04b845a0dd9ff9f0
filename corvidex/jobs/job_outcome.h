// What a job met on its way, beyond the counts of its summary: the repair that let it open the index, the messages
// the library stored or refused, the folders it could not finish, and the failure of the database that stopped it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct JobOutcome {
  bool repaired = false;  // a killed job had left the index damaged; it was repaired before this job opened it
  // The index was left unclean (index/index_census.h: a writer killed, a write that failed, a repair) and this job
  // took its census before writing; a put that fails in it is then one for a rebuild.
  bool uncleanFound = false;
  unsigned stored = 0;   // messages whose documents the library stored
  unsigned refused = 0;  // messages the job left out or the library would not store; the job went on
  // The first of those, each as "<message path>: <the library's error> (<its code>)", or "<message path>: <why>"
  // where the library had no part in it (client code page); the diagnostic log names them all.
  std::vector<std::string> notStored;
  // The index held no document once the job had opened it and merged the recent mail: a first index, whose
  // messages need no lookup of a document made before.
  bool startedEmpty = false;
  bool rebuilt = false;  // the index was made anew from its sound documents (the library could not store a message)
  bool failed = false;   // the database failed (fatal or I/O error): the job stopped there
  int errorCode = 0;     // the library's error code of that failure
  std::string failedAt;  // the message (client code page) at which the database failed; empty when it failed later
  // The volume that holds the index was (nearly) full: the job stopped, or a write failed, for want of space.
  bool volumeFull = false;
  std::uint64_t freeBytes = 0;    // the free space then
  std::uint64_t neededBytes = 0;  // the free space the rest of the job was expected to need
  // True when the job must not go on: its database failed, or the volume has no room for more.
  bool Stopped() const { return failed || volumeFull; }
  // ctxPaths of the folders left unfinished because the job could not make them current again after a yield
  std::vector<std::string> unfinishedFolders;
  // ctxPaths of the folders whose every message the index job read and stored (client code page)
  std::vector<std::string> checkedFolders;
};
