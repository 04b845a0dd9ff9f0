// The settings file: what is written reads back the same, and damaged or implausible files are refused as a whole
// (the rectangle) or in part (the column widths), so that the window never lands off-screen or at a useless size.
#include "window_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using corvidex_finder::FormatWindowSettings;
using corvidex_finder::ParseWindowSettings;
using corvidex_finder::WindowSettings;

// A negative left edge, a zero column width and the maximized flag must all survive a write
// followed by a read.
TEST(WindowSettingsFile, ReadsBackWhatWasWritten) {
  WindowSettings settings;
  settings.left = -8;
  settings.top = 20;
  settings.width = 1024;
  settings.height = 700;
  settings.maximized = true;
  settings.columnWidths = {70, 190, 0, 320, 170};
  const auto read = ParseWindowSettings(FormatWindowSettings(settings));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->left, -8);
  EXPECT_EQ(read->top, 20);
  EXPECT_EQ(read->width, 1024);
  EXPECT_EQ(read->height, 700);
  EXPECT_TRUE(read->maximized);
  EXPECT_EQ(read->columnWidths, settings.columnWidths);
}

// One row: text is the file's content, usable says whether parsing must give a value, and columns
// holds the widths expected when it does.
struct Case {
  const char* name;
  std::string text;
  bool usable;
  std::vector<int> columns;
};

// Failure messages name the row instead of dumping its fields.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WindowSettingsText : public ::testing::TestWithParam<Case> {};

TEST_P(WindowSettingsText, IsReadOrRefused) {
  const auto read = ParseWindowSettings(GetParam().text);
  // A mismatch here ends the test before the columns are looked at.
  ASSERT_EQ(read.has_value(), GetParam().usable);
  if (read) {
    EXPECT_EQ(read->columnWidths, GetParam().columns);
  }
}

// An unknown key such as future=x is skipped; an empty item or a width of 99999 empties columns
// but keeps the rectangle; a width of 20, a missing height, a non-number or a left of 99999999
// refuses the whole file, as does empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowSettingsText,
    ::testing::Values(
        Case{"unix_line_ends_and_unknown_lines",
             "left=1\ntop=2\nwidth=800\nheight=600\nfuture=x\ncolumns=5,6\n",
             true,
             {5, 6}},
        Case{"no_columns", "left=1\ntop=2\nwidth=800\nheight=600\n", true, {}},
        Case{"a_bad_column_drops_them_all", "left=1\ntop=2\nwidth=800\nheight=600\ncolumns=5,,6\n", true, {}},
        Case{"huge_column", "left=1\ntop=2\nwidth=800\nheight=600\ncolumns=5,99999\n", true, {}},
        Case{"too_small", "left=1\ntop=2\nwidth=20\nheight=600\n", false, {}},
        Case{"missing_height", "left=1\ntop=2\nwidth=800\n", false, {}},
        Case{"not_a_number", "left=1\ntop=two\nwidth=800\nheight=600\n", false, {}},
        Case{"far_off", "left=99999999\ntop=2\nwidth=800\nheight=600\n", false, {}}, Case{"empty_file", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
