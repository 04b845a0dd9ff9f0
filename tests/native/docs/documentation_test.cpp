// README.md's tables name every setting, query word and command-line option that the programs accept, taken from
// the tables in the code that the programs read them by, and nothing that they do not accept; no relative link of
// the documentation leads nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvidex_settings.h"
#include "finder_options.h"
#include "markdown_text.h"
#include "pickwire_settings.h"
#include "query_vocabulary.h"
#include "search_arguments.h"
#include "send_options.h"

namespace {

namespace fs = std::filesystem;
// Every document path is joined to this root of the source tree, taken from MAILINDEX_SOURCE_DIR.
const fs::path kSource = MAILINDEX_SOURCE_DIR;

// Reads the file in binary, so any '\r' reaches markdown::Lines, which drops it. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ADD_FAILURE does not stop the test. An empty table is returned, so the caller's comparison still
// runs and shows every expected entry as missing.
markdown::Table ReadmeTable(std::string_view firstHeader) {
  const std::optional<markdown::Table> table = markdown::FindTable(ReadText(kSource / "README.md"), firstHeader);
  if (!table) ADD_FAILURE() << "README.md has no table whose first heading is " << firstHeader;
  return table.value_or(markdown::Table{});
}

// The code spans of one column of a table's rows, the header left out.
std::vector<std::string> ColumnSpans(const markdown::Table& table, std::size_t column) {
  std::vector<std::string> spans;
  // Row 0 is the header. A row with too few cells for the column is passed over instead of indexed
  // past its end.
  for (std::size_t row = 1; row < table.size(); ++row) {
    if (column >= table[row].size()) continue;
    for (std::string& span : markdown::CodeSpans(table[row][column])) spans.push_back(std::move(span));
  }
  return spans;
}

// The keys that a table of settings names, as the code's table writes them: a key that the user completes is
// written with what completes it in angle brackets ("converter.<ext>").
template <class Setting, std::size_t N>
void ExpectTableNamesEveryKey(std::string_view firstHeader, const SettingKey<Setting> (&keys)[N]) {
  std::set<std::string> expected, documented;
  for (const SettingKey<Setting>& entry : keys) expected.insert(entry.key);
  for (const std::string& span : ColumnSpans(ReadmeTable(firstHeader), 0)) {
    // A README key is cut at its first '<', so "converter.<ext>" compares as "converter.".
    documented.insert(span.find('<') == std::string::npos ? span : span.substr(0, span.find('<')));
  }
  // The sets are compared both ways: a key that the code reads but the table lacks fails, and so
  // does a key in the table that the code does not have.
  EXPECT_EQ(documented, expected) << "the keys of README.md's table " << firstHeader;
}

TEST(Readme, TablesOfSettingsNameEveryKeyThePluginsRead) {
  ExpectTableNamesEveryKey("`Corvidex.conf` key", kCorvidexSettingKeys);
  ExpectTableNamesEveryKey("`Pickwire.conf` key", pickwire::kPickwireSettingKeys);
}

template <class Words>
std::set<std::string> AsSet(const Words& words) {
  return {std::begin(words), std::end(words)};
}

// Two or more ASCII capitals and nothing else, so "OR" counts and a lone "A" does not. Such a
// token looks like a connective, so one the language does not know is reported.
bool IsCapitalWord(std::string_view token) {
  return token.size() > 1 && token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
}

TEST(Readme, TableOfTheQueryLanguageNamesEveryWordItGivesAMeaning) {
  using namespace corvidex_search;
  std::set<std::string> keys, connectives, days;
  for (const QueryKeyName& name : kQueryKeyNames) keys.insert(std::string(name.name));
  for (const QueryConnectiveWord& joining : kQueryConnectives) connectives.insert(std::string(joining.word));
  days = AsSet(kTodayWords);
  days.merge(AsSet(kYesterdayWords));
  const std::set<std::string> attachmentWords = AsSet(kAttachmentWords);

  std::set<std::string> keysSeen, connectivesSeen, daysSeen, attachmentWordsSeen, unknown;
  for (const std::string& span : ColumnSpans(ReadmeTable("query"), 0)) {
    std::size_t start = 0;
    while (start < span.size()) {
      // A token runs to the next single space. The last one has no space after it, so min turns
      // npos into the span's end.
      const std::size_t end = std::min(span.find(' ', start), span.size());
      std::string_view token = std::string_view(span).substr(start, end - start);
      start = end + 1;
      // A leading '-' is taken off, so "-has:x" is checked as "has:x"; a lone "-" stays as it is.
      if (token.starts_with('-') && token.size() > 1) token.remove_prefix(1);
      const std::size_t colon = token.find(':');
      const std::string_view value = colon == std::string_view::npos ? token : token.substr(colon + 1);
      // A token starting with '"' is read as quoted text, even when it holds a colon. Every key is
      // recorded with its ':' so it matches keysWanted.
      if (colon != std::string_view::npos && !token.starts_with('"')) {
        const std::string key(token.substr(0, colon));
        (keys.count(key) ? keysSeen : unknown).insert(key + ":");
        // Only the value of "has:" is checked against the attachment words; the values of other
        // keys are not.
        if (key == "has" && !value.empty()) {
          (attachmentWords.count(std::string(value)) ? attachmentWordsSeen : unknown).insert(std::string(value));
        }
      } else if (connectives.count(std::string(token))) {
        connectivesSeen.insert(std::string(token));
      } else if (IsCapitalWord(token)) {
        unknown.insert(std::string(token));
      }
      // Day words are looked for in the value: the part after a colon, or the whole token when
      // there is none. So both "today" alone and "key:today" count.
      if (days.count(std::string(value))) daysSeen.insert(std::string(value));
    }
  }
  std::set<std::string> keysWanted;
  for (const std::string& key : keys) keysWanted.insert(key + ":");
  // Each word the code gives a meaning must appear at least once somewhere in the table's first
  // column.
  EXPECT_EQ(keysSeen, keysWanted);
  EXPECT_EQ(connectivesSeen, connectives);
  EXPECT_EQ(attachmentWordsSeen, attachmentWords);
  EXPECT_EQ(daysSeen, days);
  EXPECT_EQ(unknown, std::set<std::string>()) << "written in the table, unknown to the query language";
}

template <std::size_t N>
std::set<std::string> OptionTexts(const CommandOption (&options)[N]) {
  std::set<std::string> texts;
  for (const CommandOption& option : options) {
    // A name with a value reads as the name, one space, then the value, as the README's code spans
    // must write it; a name without one reads alone.
    texts.insert(std::string(option.name) + (option.value.empty() ? "" : " " + std::string(option.value)));
  }
  return texts;
}

TEST(Readme, TableOfOptionsNamesEveryOptionOfEveryProgram) {
  const std::map<std::string, std::set<std::string>> expected = {
      {"corvidex-search", OptionTexts(corvidex_search::kSearchOptions)},
      {"corvidex-finder", OptionTexts(corvidex_finder::kFinderOptions)},
      {"pickwire-send", OptionTexts(kSendOptions)},
  };
  std::map<std::string, std::set<std::string>> documented;
  const markdown::Table table = ReadmeTable("program");
  // Every program in a row's first cell gets every option in its second cell. A row with fewer
  // than two cells ends the test at once.
  for (std::size_t row = 1; row < table.size(); ++row) {
    ASSERT_GE(table[row].size(), 2u);
    for (const std::string& program : markdown::CodeSpans(table[row][0])) {
      for (std::string& option : markdown::CodeSpans(table[row][1])) documented[program].insert(std::move(option));
    }
  }
  // The maps are compared whole, so a program missing from the table, or a program the table names
  // and the code lacks, also fails.
  EXPECT_EQ(documented, expected);
}

// The documents whose links are checked: every Markdown file of the project's own that a reader meets.
std::vector<fs::path> Documents() {
  std::vector<fs::path> documents = {kSource / "README.md", kSource / "standins/edmax/README.md",
                                     kSource / "standins/estraier/README.md", kSource / "tests/attachments/README.md"};
  // Only the Markdown files directly inside docs are added; subfolders are not searched.
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "docs")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  return documents;
}

TEST(Documentation, EveryRelativeLinkLeadsToAFileAndHeadingThatExist) {
  std::vector<std::string> broken;
  for (const fs::path& document : Documents()) {
    const std::string text = ReadText(document);
    // A listed document that is missing reads as empty and stops the test here.
    ASSERT_FALSE(text.empty()) << document;
    for (const std::string& target : markdown::LinkTargets(text)) {
      // Links with a scheme and mail addresses are left out; only relative links are checked.
      if (target.find("://") != std::string::npos || target.starts_with("mailto:")) continue;
      const std::size_t hash = target.find('#');
      // A target starting with '#' points into the same document. Otherwise the path is taken from
      // the document's folder, and substr(0, npos) keeps the whole target when it has no '#':
      // "design.md#conversations" gives design.md and the anchor "conversations".
      const fs::path file = hash == 0 ? document : document.parent_path() / target.substr(0, hash);
      const std::string where = fs::relative(document, kSource).string() + ": " + target;
      if (!fs::exists(file)) {
        broken.push_back(where + " (no such file)");
      } else if (hash != std::string::npos &&
                 !markdown::HeadingAnchors(ReadText(file)).count(target.substr(hash + 1))) {
        broken.push_back(where + " (no such heading)");
      }
    }
  }
  // Every broken link is collected first, so one failure lists them all.
  EXPECT_EQ(broken, std::vector<std::string>());
}

}  // namespace
