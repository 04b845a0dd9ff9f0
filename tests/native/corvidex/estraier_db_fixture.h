// What the tests of the index database against the stand-in library of this build (libestraier.so) share: a folder
// of their own for each test, the index in it, and the reader of what was stored.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "stored_documents.h"

namespace estraier_db_fixture {

class EstraierDb : public ::testing::Test {
 protected:
  void SetUp() override {
    stored_documents::libraryPath = stored_documents::kBinDir + "/libestraier.so";
    if (!std::filesystem::exists(stored_documents::libraryPath))
      GTEST_SKIP() << "stand-in library not built: " << stored_documents::libraryPath;
    char pattern[] = "/tmp/corvidex-db-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    index = dir + "/index";
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Reads the database at index with a separate binding (the object under test must have closed it).
  using Reader = stored_documents::StoredDocumentReader;

  std::string dir;
  std::string index;
};

// A stored document's attributes, by name.
using Attributes = std::map<std::string, std::string>;

}  // namespace estraier_db_fixture
