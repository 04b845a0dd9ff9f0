// What a job met on its way, beyond the counts of its summary: the repair that let it open the index, the messages
// the library stored or refused, the folders it could not finish, and the failure of the database that stopped it.
#pragma once

#include <string>
#include <vector>

struct JobOutcome {
  bool repaired = false;  // a killed job had left the index damaged; it was repaired before this job opened it
  unsigned stored = 0;    // messages whose documents the library stored
  unsigned refused = 0;   // messages whose documents the library refused; the job went on with the next one
  bool failed = false;    // the database failed (fatal or I/O error): the job stopped there
  int errorCode = 0;      // the library's error code of that failure
  std::string failedAt;   // the message (client code page) at which the database failed; empty when it failed later
  // ctxPaths of the folders left unfinished because the job could not make them current again after a yield
  std::vector<std::string> unfinishedFolders;
};
