// The names of the readers' private folders: the sweep of leftover folders takes only what a reader made, and reads
// the maker's process id back from it.
#include <gtest/gtest.h>

#include <optional>

#include "external/private_folder_name.h"

namespace {

TEST(PrivateFolderName, TheMakerIsReadBackFromItsOwnNamesOnly) {
  EXPECT_EQ(PrivateFolderName(0x1a4, 7, 0xdeadbeef), "cvx-000001a4-00000007-deadbeef");
  EXPECT_EQ(PrivateFolderMaker(PrivateFolderName(0xfffffffc, 0, 1)), 0xfffffffcu);
  EXPECT_EQ(PrivateFolderMaker("cvx-000001a4-00000007-deadbeef"), 0x1a4u);
  for (const char* other :
       {"cvx-000001a4-00000007", "cvx-000001a4-00000007-deadbeef0", "cvx-000001A4-00000007-deadbeef",
        "cvx-000001a4_00000007-deadbeef", "cvx-000001a4-0000000g-deadbeef", "cvz-000001a4-00000007-deadbeef", "cvx-",
        "", "cvx-000001a4-00000007-deadbee?"}) {
    EXPECT_EQ(PrivateFolderMaker(other), std::nullopt) << other;
  }
}

}  // namespace
