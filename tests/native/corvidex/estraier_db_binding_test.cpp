// The index database binds the full-text library only when the library has every entry point it uses, and says
// nothing on the standard streams either way.
#include <gtest/gtest.h>

#include <string>

#include "estraier_db_fixture.h"
#include "index/estraier_db.h"
#include "stored_documents.h"

namespace {
using namespace stored_documents;
using estraier_db_fixture::EstraierDb;

TEST_F(EstraierDb, BindingNeedsTheCompleteLibraryAndSaysNothing) {
  struct Case {
    const char* what;
    std::string library;  // empty: the system loader by bare name (the build's bin is on the search path)
    bool loaded;
  };
  const Case cases[] = {
      {"the complete library by name", "", true},
      {"the complete library", kBinDir + "/libestraier.so", true},
      {"without est_vector_cosine", kBinDir + "/novector/libestraier.so", false},
      {"no library", dir + "/missing/libestraier.so", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    libraryPath = c.library;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
      const bool loaded = c.library.empty() ? CEstraierDb().IsLoaded() : CEstraierDb(kPathLoader).IsLoaded();
      EXPECT_EQ(loaded, c.loaded);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}
}  // namespace
