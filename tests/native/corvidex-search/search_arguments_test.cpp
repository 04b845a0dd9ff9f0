// The command line of corvidex-search: what each accepted form asks for, and the forms it refuses with a reason.
#include "search_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using corvidex_search::kDefaultMaxHits;
using corvidex_search::ParseSearchArguments;

// One command line that is accepted and the settings it must give; a case sets only what differs
// from a bare search, so every other field keeps the default written here: the library's default
// hit count, no open or thread hit, no JSON and no index folder.
struct Accepted {
  const char* name;
  std::vector<std::string> args;
  std::string phrase;
  std::vector<std::string> attrs = {};
  int maxHits = kDefaultMaxHits;
  std::optional<int> openHit = std::nullopt;
  bool json = false;
  std::optional<std::string> indexDir = std::nullopt;
  std::optional<int> threadHit = std::nullopt;
};

// Words are joined by one space in their order, and options may stand between them; an argument
// with a space is quoted whole, or only after a filter key such as from: or its full-width form;
// an ideographic space does not make it quoted, and an argument with its own quotes keeps them.
const Accepted kAccepted[] = {
    {"one_word", {"invoice"}, "invoice"},
    {"japanese_words_joined_by_spaces", {"見積", "会議"}, "見積 会議"},
    {"options_between_words", {"a", "--json", "b", "--max", "5", "c"}, "a b c", {}, 5, std::nullopt, true},
    {"every_option",
     {"--index", "C:\\idx\\主", "--max", "20", "--json", "--attr", "@author ISTRINC tanaka", "--attr",
      "@title STRINC x", "--open", "3", "w"},
     "w",
     {"@author ISTRINC tanaka", "@title STRINC x"},
     20,
     3,
     true,
     "C:\\idx\\主"},
    {"attributes_alone", {"--attr", "@uri ISTRBW cvdx:"}, "", {"@uri ISTRBW cvdx:"}},
    {"double_dash_lets_words_begin_with_dash", {"--", "-x", "--json", "-max"}, "-x --json -max"},
    {"single_dash_is_a_word", {"-"}, "-"},
    {"a_word_left_out", {"紅葉", "-広告", "-x"}, "紅葉 -広告 -x"},
    {"an_argument_with_spaces_is_a_phrase", {"紅葉 狩り", "温泉"}, "\"紅葉 狩り\" 温泉"},
    {"a_left_out_argument_with_spaces", {"-紅葉 狩り"}, "-\"紅葉 狩り\""},
    {"a_filter_argument_with_spaces",
     {"from:山田 太郎", "-subject:re: 見積"},
     "from:\"山田 太郎\" -subject:\"re: 見積\""},
    {"a_full_width_filter_with_spaces", {"ｆｒｏｍ：山田 太郎"}, "ｆｒｏｍ：\"山田 太郎\""},
    {"an_unknown_key_with_spaces_is_a_phrase", {"re: 見積"}, "\"re: 見積\""},
    {"an_argument_with_its_own_quotes", {"from:\"山田 太郎\"", "“a b”"}, "from:\"山田 太郎\" “a b”"},
    {"the_ideographic_space_parts_words", {"紅葉　狩り"}, "紅葉　狩り"},
    {"open_beyond_the_default_raises_the_count", {"--open", "250", "w"}, "w", {}, 250, 250},
    {"open_within_max", {"--max", "3", "--open", "3", "w"}, "w", {}, 3, 3},
    {"thread_beyond_the_default_raises_the_count", {"--thread", "250", "w"}, "w", {}, 250, {}, false, {}, 250},
    {"largest_count", {"--max", "1000000", "w"}, "w", {}, 1000000},
    {"later_max_wins", {"--max", "4", "--max", "6", "w"}, "w", {}, 6},
};

// Test names show a case by its name, not as a dump of its bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class AcceptedArguments : public ::testing::TestWithParam<Accepted> {};

// Every field is checked on each case, so a parse that sets a setting no case asks for fails here
// too; help must stay off on all accepted lines.
TEST_P(AcceptedArguments, GiveTheirSettings) {
  const Accepted& c = GetParam();
  const auto parse = ParseSearchArguments(c.args);
  ASSERT_TRUE(parse.Ok()) << parse.error;
  const auto& a = parse.arguments;
  EXPECT_FALSE(a.help);
  EXPECT_EQ(a.QueryText(), c.phrase);
  EXPECT_EQ(a.attributeExpressions, c.attrs);
  EXPECT_EQ(a.maxHits, c.maxHits);
  EXPECT_EQ(a.openHit, c.openHit);
  EXPECT_EQ(a.threadHit, c.threadHit);
  EXPECT_EQ(a.json, c.json);
  EXPECT_EQ(a.indexDir, c.indexDir);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedArguments, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// One command line that must be refused; reason only has to appear somewhere in the error, so the
// rest of the message may change.
struct Refused {
  const char* name;
  std::vector<std::string> args;
  std::string reason;  // a part of the message
};

// Counts must be whole numbers from 1 to 1000000: 0, -1, 5x, 1000001 and an eleven-digit value are
// all refused rather than cut or wrapped; a one-dash word spelled like an option is taken as a
// mistyped option, while -x and -広告 in kAccepted stay words; options alone are no search, although
// --attr alone is one.
const Refused kRefused[] = {
    {"nothing", {}, "no words"},
    {"options_without_words", {"--json", "--max", "3"}, "no words"},
    {"unknown_option", {"--jsn", "w"}, "unknown option --jsn"},
    {"option_with_one_dash", {"-max", "3", "w"}, "did you mean --max?"},
    {"another_option_with_one_dash", {"w", "-json"}, "unknown option -json"},
    {"max_without_value", {"w", "--max"}, "--max needs a value"},
    {"attr_without_value", {"w", "--attr"}, "--attr needs a value"},
    {"empty_attr", {"w", "--attr", " "}, "--attr needs an expression"},
    {"empty_index", {"w", "--index", ""}, "--index needs a folder"},
    {"max_zero", {"--max", "0", "w"}, "--max needs a whole number"},
    {"max_negative", {"--max", "-1", "w"}, "--max needs a whole number"},
    {"max_with_letters", {"--max", "5x", "w"}, "not \"5x\""},
    {"max_too_large", {"--max", "1000001", "w"}, "--max needs a whole number"},
    {"max_with_many_digits", {"--max", "99999999999", "w"}, "--max needs a whole number"},
    {"open_zero", {"--open", "0", "w"}, "--open needs a whole number"},
    {"open_beyond_max", {"--max", "2", "--open", "3", "w"}, "--open 3 lies beyond --max 2"},
    {"thread_beyond_max", {"--max", "2", "--thread", "3", "w"}, "--thread 3 lies beyond --max 2"},
    {"open_and_thread", {"--open", "1", "--thread", "1", "w"}, "cannot be given together"},
    {"empty_word", {"w", ""}, "empty word"},
    {"blank_word", {" \t"}, "empty word"},
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class RefusedArguments : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedArguments, SayWhy) {
  const Refused& c = GetParam();
  const auto parse = ParseSearchArguments(c.args);
  ASSERT_FALSE(parse.Ok());
  EXPECT_NE(parse.error.find(c.reason), std::string::npos) << parse.error;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedArguments, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the three help forms ends the reading: the parse succeeds with help set although --bogus
// after it would otherwise be refused, and the options before it do not stop it.
TEST(SearchArguments, HelpStopsTheReadingOfLaterArguments) {
  for (const char* help : {"--help", "-h", "-?"}) {
    const auto parse = ParseSearchArguments({"--max", "3", help, "--bogus"});
    EXPECT_TRUE(parse.Ok()) << help;
    EXPECT_TRUE(parse.arguments.help) << help;
  }
}

}  // namespace
