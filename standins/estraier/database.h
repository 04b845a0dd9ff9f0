// An open database of the stand-in library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document_store.h"
#include "index/estraier_api.h"

struct ESTDB {
  std::string name;  // as given to est_db_open
  std::unique_ptr<estraier_standin::DocumentStore> store;
  int ecode = 0;
  EstInformerFunc informer = nullptr;
  void* informerOpaque = nullptr;
  std::vector<int> iteration;  // the ids est_db_iter_init found, in the order of their URIs
  size_t iterationNext = 0;    // the place of the id est_db_iter_next gives next
  bool fatal = false;          // a fatal error was met: nothing more is stored, and close leaves the database to repair
  // Faults a test asks for through the environment at open (README): puts that succeed before the database fails
  // as on a full disk (-1: no limit), and a part of URIs whose puts are refused as invalid.
  long putsBeforeFailure = -1;
  std::string refusedUriPart;
};
