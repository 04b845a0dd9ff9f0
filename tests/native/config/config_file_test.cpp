// Reading the key=value configuration file that lies beside each plug-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "config_file.h"
#include "trim.h"

namespace {

// Writes in binary mode so that "\r\n" and lone "\r" reach the file byte for byte. The process id
// keeps parallel test processes apart, and the counter gives each call in one process a new name.
// The stream is a temporary, so it is flushed and closed before the path is returned, and Load
// then sees the whole content. The caller removes the file.
std::string WriteFile(const std::string& content) {
  static int counter = 0;
  const auto path = std::filesystem::temp_directory_path() /
                    ("config_file_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".conf");
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

struct ReadCase {
  const char* what;
  std::string content;
  // Get gives an empty string both for a key that is absent and for one whose value is empty, so
  // an expected "" stands for either. The "comments" case uses this to show that index was never
  // set.
  std::map<std::string, std::string> expected;  // key as asked -> value (empty: absent or empty)
};

// Test names and failure messages show the case by its description, not as a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ConfigFileRead : public testing::TestWithParam<ReadCase> {};

// Only the keys listed in the case are checked. Each case gets its own file, which is removed once
// its keys have been checked.
TEST_P(ConfigFileRead, GivesTheSettingsOfTheFile) {
  const ReadCase& c = GetParam();
  const std::string path = WriteFile(c.content);
  CConfigFile config;
  ASSERT_TRUE(config.Load(path));
  for (const auto& [key, value] : c.expected) EXPECT_EQ(config.Get(key), value) << "key " << key;
  std::remove(path.c_str());
}

// From these cases: a '#' starts a comment only as the first character after leading blanks, and
// later in a line it is kept in the value. Only the first '=' splits a line. A key given twice
// keeps its first value, whatever its letter case. A byte-order mark is not stripped, so the plain
// key misses. A '\r' is dropped only before '\n'.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFileRead,
    testing::Values(
        ReadCase{"crlf", "PollingTime=100\r\nindex=D:\\idx\r\n", {{"PollingTime", "100"}, {"index", "D:\\idx"}}},
        ReadCase{"comments",
                 "# PollingTime=1\n  \t# index=x\nPollingTime=7 # not a comment\n",
                 {{"PollingTime", "7 # not a comment"}, {"index", ""}}},
        ReadCase{"blanks around key, equals and value", " \tPollingTime \t=\t 250 \t\n", {{"PollingTime", "250"}}},
        ReadCase{"equals inside the value", "index=a=b==c\n", {{"index", "a=b==c"}}},
        ReadCase{"line starting with equals", "=500\nPollingTime=9\n", {{"PollingTime", "9"}, {"", ""}}},
        ReadCase{"empty value", "PollingTime=\n", {{"PollingTime", ""}}},
        ReadCase{"case-insensitive key, first occurrence wins",
                 "pollingtime=100\nPOLLINGTIME=200\nPollingTime=300\n",
                 {{"PollingTime", "100"}, {"pollingTIME", "100"}}},
        ReadCase{"line without equals is skipped", "PollingTime\nPollingTime=42\n", {{"PollingTime", "42"}}},
        ReadCase{"byte-order mark stays in the first key",
                 "\xEF\xBB\xBFPollingTime=1\nindex=i\n",
                 {{"PollingTime", ""}, {"\xEF\xBB\xBFPollingTime", "1"}, {"index", "i"}}},
        ReadCase{"empty file", "", {{"PollingTime", ""}, {"index", ""}}},
        ReadCase{"last line without a line feed", "index=x\nPollingTime=33", {{"index", "x"}, {"PollingTime", "33"}}},
        ReadCase{"carriage return not before a line feed is kept", "index=a\rb\n", {{"index", "a\rb"}}},
        ReadCase{"very long line", "index=" + std::string(100000, 'v') + "\n", {{"index", std::string(100000, 'v')}}}),
    [](const testing::TestParamInfo<ReadCase>& info) {
      // Test names may hold only letters, digits and '_', so every other character becomes '_',
      // e.g. "empty value" becomes "empty_value". The cast to unsigned char keeps bytes above 0x7F
      // from reaching isalnum as negative values.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A failed Load leaves the settings of the last good Load in place. Path still gives the path that
// was asked for, which here is the same path both times.
TEST(ConfigFile, MissingFileFailsAndKeepsTheSettings) {
  const std::string path = WriteFile("index=kept\n");
  CConfigFile config;
  ASSERT_TRUE(config.Load(path));
  std::remove(path.c_str());
  EXPECT_FALSE(config.Load(path));
  EXPECT_EQ(config.Get("index"), "kept");
  EXPECT_EQ(config.Path(), path);
}

TEST(ConfigFile, SettingsByPrefixIgnoreLetterCase) {
  const std::string path = WriteFile("Converter.PDF=a %1\nconverter.rtf=b %1\nconverter.pdf=second\nconverterx=c\n"
                                     "index=d\nconvert=e\n");
  CConfigFile config;
  ASSERT_TRUE(config.Load(path));
  std::remove(path.c_str());
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // The prefix match ignores letter case but returns keys as written, in file order. The second
  // "converter.pdf" is absent because the first occurrence wins. "convert" is shorter than the
  // prefix, so it never matches.
  EXPECT_EQ(config.WithPrefix("converter."), (Entries{{"Converter.PDF", "a %1"}, {"converter.rtf", "b %1"}}));
  EXPECT_EQ(config.WithPrefix("CONVERTER"),
            (Entries{{"Converter.PDF", "a %1"}, {"converter.rtf", "b %1"}, {"converterx", "c"}}));
  EXPECT_EQ(config.WithPrefix("nothing"), Entries{});
}

TEST(ConfigPath, ReplacesTheExtensionOfTheLibrary) {
  EXPECT_EQ(ConfigPathForModule("C:\\Tools\\Pickwire.dll"), "C:\\Tools\\Pickwire.conf");
  EXPECT_EQ(ConfigPathForModule("C:\\my.tools\\Corvidex.dll"), "C:\\my.tools\\Corvidex.conf");
  // Everything from the last '.' in the whole path is replaced, even when that dot lies in a
  // folder name, as here.
  EXPECT_EQ(ConfigPathForModule("C:\\my.tools\\Corvidex"), "C:\\my.conf");  // the last '.' of the whole path
  // With no '.' anywhere in the path, ".conf" is appended.
  EXPECT_EQ(ConfigPathForModule("C:\\Tools\\Corvidex"), "C:\\Tools\\Corvidex.conf");
}

TEST(Trim, RemovesOnlySpacesAndTabsAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},       {" \t \t", ""},     {"  a b  ", "a b"},
                                                       {"\ta\t", "a"}, {"\ra\r", "\ra\r"}, {" \f x \v", "\f x \v"}};
  // Each pair is copied by value, because cases is const and Trim changes its argument in place.
  for (auto [input, expected] : cases) {
    Trim(input);
    EXPECT_EQ(input, expected);
  }
}

}  // namespace
