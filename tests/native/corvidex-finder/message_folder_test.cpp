// The folder of a hit as the client's tree names it, and the file that holds its message, from the document URI.
#include "message_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using corvidex_finder::ClientFolderOfUri;
using corvidex_finder::MessageFileOfUri;

struct Case {
  const char* name;
  std::string uri;
  // Empty (std::nullopt) when no folder is expected: the table has this for a URI without an
  // Account part, one that is not a cvdx: URI, and one with only the drive's colon.
  std::optional<std::string> folder;
  // Empty when no file is expected; "nothing_after_the_colon" still names a folder but gives no
  // file.
  std::optional<std::string> file;
};

// GoogleTest prints the row by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MessageFolder : public ::testing::TestWithParam<Case> {};

// Both readings come from one URI. For "cvdx:C:\m\Account\taro:1.eml", the part after Account
// gives the folder "taro", and the colon before the file name becomes a backslash, giving
// "C:\m\Account\taro\1.eml".
TEST_P(MessageFolder, IsReadFromTheUri) {
  EXPECT_EQ(ClientFolderOfUri(GetParam().uri), GetParam().folder);
  EXPECT_EQ(MessageFileOfUri(GetParam().uri), GetParam().file);
}

// The last argument names each instance after its row, so every name must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageFolder,
    ::testing::Values(Case{"nested_japanese_folder", "cvdx:Z:\\store\\Account\\taro\\受信箱\\案件:0002.eml",
                           "taro/受信箱/案件", "Z:\\store\\Account\\taro\\受信箱\\案件\\0002.eml"},
                      Case{"slashes_count_as_backslashes", "cvdx:C:/mail/Account/hanako/Archive (2009):12.eml",
                           "hanako/Archive (2009)", "C:\\mail\\Account\\hanako\\Archive (2009)\\12.eml"},
                      Case{"account_itself", "cvdx:C:\\m\\Account\\taro:1.eml", "taro", "C:\\m\\Account\\taro\\1.eml"},
                      Case{"no_account_marker", "cvdx:C:\\m\\taro:1.eml", std::nullopt, "C:\\m\\taro\\1.eml"},
                      Case{"not_a_document_uri", "http://example.com/Account\\x:1", std::nullopt, std::nullopt},
                      Case{"drive_colon_only", "cvdx:C:\\m\\Account\\taro", std::nullopt, std::nullopt},
                      Case{"nothing_after_the_colon", "cvdx:C:\\m\\Account\\taro:", "taro", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
