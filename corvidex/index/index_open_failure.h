// Why an index database did not open, in the terms its users are told: every program that opens the index (the
// plug-in's jobs, corvidex-search, the search window) classifies the library's error code the same way.
#pragma once

enum class IndexOpenFailure {
  kNone,     // it opened
  kBusy,     // another program has it open (a reader while a job writes, or a job while a reader reads)
  kDamaged,  // damaged, or left open by a writer that was killed; est_db_repair makes it usable again
  kOther,    // anything else: no database there, no access, an I/O problem
};

// The failure that an error code of est_db_open stands for (kNone for 0).
IndexOpenFailure ClassifyOpenError(int errorCode);
