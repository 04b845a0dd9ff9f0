// Reading the library's snippet form into plain and marked pieces and passages.
#include "snippet_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvidex_finder::ParseSnippet;
using corvidex_finder::SnippetPiece;

// One row of the table: name becomes the test's suffix, snippet is the library's text, and pieces
// is what ParseSnippet must give back, as {text, marked, starts a passage}.
struct Case {
  const char* name;
  std::string snippet;
  std::vector<SnippetPiece> pieces;
};

// Without this, gtest prints a parameter it cannot format as a dump of its bytes; with it, a
// failure names the row.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SnippetPieces : public ::testing::TestWithParam<Case> {};

// The whole vector is compared, so the text of each piece and both flags must match exactly.
TEST_P(SnippetPieces, AreRead) { EXPECT_EQ(ParseSnippet(GetParam().snippet), GetParam().pieces); }

// A hex escape takes every hex digit that follows, so "a\x01" "b" is split into two literals to
// keep \x01b from reading as one escape; that row expects 0x01 to become a space and \r to be
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, SnippetPieces,
    ::testing::Values(
        Case{"marked_word_shows_its_text_not_its_normalised_form",
             "先日の件で\n見積\t見積\n書を添付\n",
             {{"先日の件で", false, false}, {"見積", true, false}, {"書を添付", false, false}}},
        Case{"letter_case_of_the_text_is_kept",
             "The \nInvoice\tinvoice\n is attached\n",
             {{"The ", false, false}, {"Invoice", true, false}, {" is attached", false, false}}},
        Case{"an_empty_line_starts_a_new_passage",
             "head of text\n\nsecond \nword\tword\n\nthird\n",
             {{"head of text", false, false}, {"second ", false, true}, {"word", true, false}, {"third", false, true}}},
        Case{"leading_empty_lines_start_nothing", "\n\nfirst\n", {{"first", false, false}}},
        Case{"adjacent_plain_lines_join", "a\nb\n", {{"ab", false, false}}},
        Case{"control_characters_and_carriage_returns",
             "a\x01"
             "b\r\nc\tc\r\n",
             {{"a b", false, false}, {"c", true, false}}},
        Case{"last_line_without_a_line_feed", "word\tword", {{"word", true, false}}}, Case{"nothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
