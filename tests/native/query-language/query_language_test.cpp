// What the query language makes of what people type: the library's phrase (default syntax) and attribute
// expressions, and what was not understood. The clock stands at 2009-08-20 12:00 in Japan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query_language.h"

namespace corvidex_search {
namespace {

using Strings = std::vector<std::string>;

// The offset is in minutes east of UTC, so 540 is nine hours and the instant is 03:00 UTC on
// 2009-08-20. Counts back start from that local day, so 7d gives 2009-08-13, 2w gives 2009-08-06
// and 3m gives 2009-05-20.
constexpr QueryClock kJapanNoon{1250737200, 540};  // 2009-08-20T12:00:00+09:00

// One row of kCases; all three results are compared exactly and in order.
struct Case {
  const char* name;
  const char* query;
  // The library's default-syntax phrase: words joined by AND, alternatives by OR, and words left
  // out added after ANDNOT.
  const char* phrase;
  // One or two expressions per filter, in the order the filters were typed. A folder value becomes
  // a path with a leading '\' and '\' between its parts, so "folder:taro/受信箱" gives "\taro\受信箱".
  Strings expressions;
  // What the query could not use, as typed: dropped operators, keys without values, and filters
  // whose values could not be read. These unreadable filters are searched as words instead, so
  // "after:2009-13" stays in the phrase.
  Strings notUnderstood;
};

// OR binds tighter than the AND between words, so "旅館 温泉 OR 紅葉 OR 露天" puts the alternatives first.
// A query made only of words left out starts from [UVSET], every document. A filter left out gets
// '!' before its operator, but a date filter left out flips its range instead, so "-after:" gives
// NUMLT with NUMGE 0. A whole span such as "-date:2009-08" cannot be negated and is dropped.
// Full-width letters, digits, colons, quotes and minus read as ASCII.
const Case kCases[] = {
    {"empty query", "", "", {}, {}},
    {"only spaces, ASCII and ideographic", " \t\xE3\x80\x80 ", "", {}, {}},
    {"words are all required", "紅葉狩り 温泉旅館", "紅葉狩り AND 温泉旅館", {}, {}},
    {"a quoted phrase keeps its words adjacent", "\"紅葉狩り について\" 温泉", "紅葉狩り について AND 温泉", {}, {}},
    {"a word left out", "紅葉 -広告", "紅葉 ANDNOT 広告", {}, {}},
    {"only left out: from every document", "-\"広告 メール\"", "[UVSET] ANDNOT 広告 メール", {}, {}},
    {"OR between words", "温泉 OR 紅葉 旅館", "温泉 OR 紅葉 AND 旅館", {}, {}},
    {"the alternatives go first", "旅館 温泉 OR 紅葉 OR 露天", "温泉 OR 紅葉 OR 露天 AND 旅館", {}, {}},
    {"two groups of alternatives", "a OR b c OR d", "a OR b AND c OR d", {}, {}},
    {"a bar is OR", "a | b", "a OR b", {}, {}},
    {"OR at the start", "OR 温泉", "温泉", {}, {"OR"}},
    {"OR at the end", "温泉 OR", "温泉", {}, {"OR"}},
    {"OR twice", "a OR OR b", "a OR b", {}, {"OR"}},
    {"OR before a word left out", "a OR -b", "a ANDNOT b", {}, {"OR"}},
    {"OR after a word left out", "-a OR b", "b ANDNOT a", {}, {"OR"}},
    {"OR between filters", "from:a OR from:b", "", {"@author ISTRINC a", "@author ISTRINC b"}, {"OR"}},
    {"OR in small letters is a word", "a or b", "a AND or AND b", {}, {}},
    {"a lone minus", "-", "", {}, {"-"}},
    {"a minus between words", "a - b", "a AND b", {}, {"-"}},
    {"full-width key, colon, space and quotes",
     "ｆｒｏｍ：山田\xE3\x80\x80“紅葉 狩り”",
     "紅葉 狩り",
     {"@author ISTRINC 山田"},
     {}},
    {"full-width double quote and minus", "＂温泉 旅館＂ －広告", "温泉 旅館 ANDNOT 広告", {}, {}},
    {"full-width letters of a word", "ＰＤＦ", "PDF", {}, {}},
    {"quotes nested in quotes", "\"a \"b\" c\"", "a AND b AND c", {}, {}},
    {"a quote that is never closed", "\"紅葉 狩り", "紅葉 狩り", {}, {}},
    {"a quote in the middle of a word", "ab\"c d\"", "ab AND c d", {}, {}},
    {"empty quotes", "\"\" a", "a", {}, {"\"\""}},
    {"AND and ANDNOT as the library writes them",
     "a AND b ANDNOT c ANDNOT from:x",
     "a AND b ANDNOT c",
     {"@author !ISTRINC x"},
     {}},
    {"ANDNOT with nothing to leave out", "AND a ANDNOT ANDNOT", "a", {}, {"ANDNOT", "ANDNOT"}},
    {"ANDNOT before OR", "a ANDNOT OR b", "a AND b", {}, {"ANDNOT", "OR"}},
    {"operator words in small letters are words", "and andnot", "and AND andnot", {}, {}},
    {"operator words inside a phrase are words", "\"this OR that AND\"", "this or that and", {}, {}},
    {"brackets cannot make a special phrase", "[UVSET] [重要]", "UVSET AND 重要", {}, {}},
    {"unknown keys are words", "re:見積 12:30", "re:見積 AND 12:30", {}, {}},
    {"sender, addressee, copy and subject",
     "from:\"山田 太郎\" to:hanako@example.jp cc:鈴木 subject:見積",
     "",
     {"@author ISTRINC 山田 太郎", "@to ISTRINC hanako@example.jp", "@cc ISTRINC 鈴木", "@title ISTRINC 見積"},
     {}},
    {"keys ignore letter case", "FROM:Taro Subject:Re", "", {"@author ISTRINC Taro", "@title ISTRINC Re"}, {}},
    {"Japanese keys",
     "差出人:山田 宛先:鈴木 件名:見積",
     "",
     {"@author ISTRINC 山田", "@to ISTRINC 鈴木", "@title ISTRINC 見積"},
     {}},
    {"a filter left out", "-from:spam@example.com 会議", "会議", {"@author !ISTRINC spam@example.com"}, {}},
    {"a quoted value's spaces squeezed", "subject:\"  月例   会議 \"", "", {"@title ISTRINC 月例 会議"}, {}},
    {"a key without a value", "from: 会議", "会議", {}, {"from:"}},
    {"a key with empty quotes", "from:\"\"", "", {}, {"from:\"\""}},
    {"a folder with its account", "folder:taro/受信箱", "", {"@uri ISTRINC \\taro\\受信箱"}, {}},
    {"in: and a folder alone", "in:受信箱", "", {"@uri ISTRINC \\受信箱"}, {}},
    {"yen signs and backslashes part folders",
     "フォルダ:taro¥受信箱\\2009",
     "",
     {"@uri ISTRINC \\taro\\受信箱\\2009"},
     {}},
    {"a folder of slashes only", "folder:/", "folder:/", {}, {"folder:/"}},
    {"after a day", "after:2009-08-14", "", {"@cdate NUMGE 2009-08-14T00:00:00+09:00"}, {}},
    // A range without a start asks for a date that the library can read: it reads none as -1, before every day.
    {"before a day with slashes",
     "before:2009/8/14",
     "",
     {"@cdate NUMLT 2009-08-14T00:00:00+09:00", "@cdate NUMGE 0"},
     {}},
    {"a month",
     "date:2009-08",
     "",
     {"@cdate NUMGE 2009-08-01T00:00:00+09:00", "@cdate NUMLT 2009-09-01T00:00:00+09:00"},
     {}},
    {"a year",
     "date:2009",
     "",
     {"@cdate NUMGE 2009-01-01T00:00:00+09:00", "@cdate NUMLT 2010-01-01T00:00:00+09:00"},
     {}},
    {"December ends with the year",
     "date:2009/12",
     "",
     {"@cdate NUMGE 2009-12-01T00:00:00+09:00", "@cdate NUMLT 2010-01-01T00:00:00+09:00"},
     {}},
    {"a day written in Japanese",
     "date:2009年8月14日",
     "",
     {"@cdate NUMGE 2009-08-14T00:00:00+09:00", "@cdate NUMLT 2009-08-15T00:00:00+09:00"},
     {}},
    {"full-width digits", "after：２００９－０８－１４", "", {"@cdate NUMGE 2009-08-14T00:00:00+09:00"}, {}},
    {"today",
     "date:today",
     "",
     {"@cdate NUMGE 2009-08-20T00:00:00+09:00", "@cdate NUMLT 2009-08-21T00:00:00+09:00"},
     {}},
    {"yesterday in Japanese",
     "date:昨日",
     "",
     {"@cdate NUMGE 2009-08-19T00:00:00+09:00", "@cdate NUMLT 2009-08-20T00:00:00+09:00"},
     {}},
    {"seven days", "after:7d", "", {"@cdate NUMGE 2009-08-13T00:00:00+09:00"}, {}},
    {"three months", "date:3m", "", {"@cdate NUMGE 2009-05-20T00:00:00+09:00"}, {}},
    {"older than two weeks", "before:2w", "", {"@cdate NUMLT 2009-08-06T00:00:00+09:00", "@cdate NUMGE 0"}, {}},
    {"a date range and words",
     "after:2009-08-01 before:2009-08-15 紅葉 温泉",
     "紅葉 AND 温泉",
     {"@cdate NUMGE 2009-08-01T00:00:00+09:00", "@cdate NUMLT 2009-08-15T00:00:00+09:00"},
     {}},
    {"not after a day is before it",
     "-after:2009-08-14",
     "",
     {"@cdate NUMLT 2009-08-14T00:00:00+09:00", "@cdate NUMGE 0"},
     {}},
    {"not before a day is from it on", "-before:2009-08-14", "", {"@cdate NUMGE 2009-08-14T00:00:00+09:00"}, {}},
    {"not within a month cannot be said", "-date:2009-08 a", "a", {}, {"-date:2009-08"}},
    {"a month that does not exist is words", "after:2009-13", "after:2009-13", {}, {"after:2009-13"}},
    {"a day that does not exist is words", "date:2009-02-30", "date:2009-02-30", {}, {"date:2009-02-30"}},
    {"the 29th of February of a leap year",
     "date:2008-02-29",
     "",
     {"@cdate NUMGE 2008-02-29T00:00:00+09:00", "@cdate NUMLT 2008-03-01T00:00:00+09:00"},
     {}},
    {"an attachment", "has:attachment", "", {"@content-type ISTRBW multipart/mixed"}, {}},
    {"an attachment in Japanese", "has:添付", "", {"@content-type ISTRBW multipart/mixed"}, {}},
    {"no attachment", "-has:attachment", "", {"@content-type !ISTRBW multipart/mixed"}, {}},
    {"has: of something else is words", "has:star", "has:star", {}, {"has:star"}},
    {"the name of an attached file", "filename:見積書", "", {"cvdx-attachments ISTRINC 見積書"}, {}},
    {"file: and ファイル名: alike, quoted",
     "file:\"見積 書\" ファイル名:xlsx 12800",
     "12800",
     {"cvdx-attachments ISTRINC 見積 書", "cvdx-attachments ISTRINC xlsx"},
     {}},
    {"no such file", "-filename:pdf", "", {"cvdx-attachments !ISTRINC pdf"}, {}},
    {"control characters and NUL part words",
     "a\x01"
     "b",
     "a AND b",
     {},
     {}},
};

// Every row is read at kJapanNoon, so each expected date is a local midnight with +09:00, and
// relative dates count back from 2009-08-20.
TEST(QueryLanguage, ReadsQueriesIntoThePhraseAndAttributeExpressions) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const UnderstoodQuery understood = UnderstandQuery(c.query, kJapanNoon);
    EXPECT_EQ(understood.query.phrase, c.phrase);
    EXPECT_EQ(understood.query.attributeExpressions, c.expressions);
    EXPECT_EQ(understood.notUnderstood, c.notUnderstood);
  }
}

// Where the documents name their attached files, has:attachment looks at the names instead of the Content-Type.
TEST(QueryLanguage, HasAttachmentNamesTheExpressionForDocumentsThatNameTheirFiles) {
  // A row whose expressions are the ones searched when the documents name their attached files.
  struct FilesCase {
    const char* query;
    std::vector<std::string> expressions;  // as searched where documents name their files
  };
  // has:attachment becomes the bare name cvdx-attachments, and its negation becomes
  // "cvdx-attachments STREQ". A query without has: gets no choice, so its expressions are searched
  // unchanged.
  const FilesCase cases[] = {
      {"has:attachment", {"cvdx-attachments"}},
      {"-has:添付", {"cvdx-attachments STREQ"}},
      {"from:a has:attachment before:2009",
       {"@author ISTRINC a", "cvdx-attachments", "@cdate NUMLT 2009-01-01T00:00:00+09:00", "@cdate NUMGE 0"}},
      {"from:a", {"@author ISTRINC a"}},
  };
  for (const FilesCase& c : cases) {
    SCOPED_TRACE(c.query);
    const UnderstoodQuery understood = UnderstandQuery(c.query, kJapanNoon);
    std::vector<std::string> searched = understood.query.attributeExpressions;
    // Each choice replaces the expression at its index, so the third row keeps its order with the
    // attachment test second, between the author and the dates. If an index is past the end, at()
    // throws and the test fails.
    for (const auto& choice : understood.query.whereFilesNamed) searched.at(choice.index) = choice.expression;
    EXPECT_EQ(searched, c.expressions);
  }
}

// The package's estraier.dll has no regular expressions: its wildcard [RX] would expand to nothing and the whole
// phrase would find nothing. The wildcard and its pattern are left out, listed apart from what was not understood,
// and the rest is searched.
TEST(QueryLanguage, TheRegularExpressionWildcardIsLeftOutWithItsPattern) {
  // unavailable lists each [RX] with the pattern it took, as typed except that full-width forms
  // read as ASCII ("［ｒｘ］" gives "[rx]"), and with its '-' when it was left out. A filter is never
  // taken as a pattern, and brackets inside a word or phrase are no wildcard.
  const struct {
    const char* name;
    const char* query;
    const char* phrase;
    Strings unavailable;
    Strings notUnderstood;
  } cases[] = {
      {"with its pattern", "見積 [RX] ^inv.*e$", "見積", {"[RX] ^inv.*e$"}, {}},
      {"small letters and full width", "［ｒｘ］ ^a 紅葉", "紅葉", {"[rx] ^a"}, {}},
      {"a quoted pattern", "[RX] \"a b\" c", "c", {"[RX] \"a b\""}, {}},
      {"left out itself", "-[RX] ^a b", "b", {"-[RX] ^a"}, {}},
      {"at the end, no pattern", "a [RX]", "a", {"[RX]"}, {}},
      {"a filter is no pattern", "[RX] from:山田", "", {"[RX]"}, {}},
      {"twice", "[RX] a [RX] b", "", {"[RX] a", "[RX] b"}, {}},
      {"an OR before it has nothing to join", "a OR [RX] b", "a", {"[RX] b"}, {"OR"}},
      {"inside a word or a phrase it is no wildcard", "x[RX] \"[RX] y\"", "x RX AND RX y", {}, {}},
      {"the other wildcards are words", "[BW] [EW]", "BW AND EW", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnderstoodQuery understood = UnderstandQuery(c.query, kJapanNoon);
    EXPECT_EQ(understood.query.phrase, c.phrase);
    EXPECT_EQ(understood.unavailable, c.unavailable);
    EXPECT_EQ(understood.notUnderstood, c.notUnderstood);
    // When a wildcard was left out, the reading shown back holds no trace of it, so it never seems
    // to have been searched.
    if (!c.unavailable.empty()) {
      EXPECT_EQ(understood.reading.find("RX"), std::string::npos) << understood.reading;
    }
  }
}

// The string_view holds all three bytes, so the NUL is inside the query. It parts the words like
// other control characters instead of ending the text.
TEST(QueryLanguage, ANulInTheQueryNeverCutsThePhrase) {
  const UnderstoodQuery understood = UnderstandQuery(std::string_view("a\0b", 3), kJapanNoon);
  EXPECT_EQ(understood.query.phrase, "a AND b");
}

// 0xFF is never UTF-8, and 0xE3 0x81 is a three-byte sequence cut short by the space. Each of the
// three bytes becomes its own U+FFFD (EF BF BD), and the space still parts the words.
TEST(QueryLanguage, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  const UnderstoodQuery understood = UnderstandQuery("a\xFF\xE3\x81 b", kJapanNoon);
  EXPECT_EQ(understood.query.phrase, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD AND b");
}

// -300 minutes is five hours west of UTC, so 03:00 UTC on 2009-08-20 is 22:00 on the 19th there.
// Today is therefore the 19th, every bound ends in -05:00, and the expressions follow the order of
// the filters.
TEST(QueryLanguage, DatesOfOtherTimeZonesStartAtTheirLocalMidnight) {
  const QueryClock newYork{1250737200, -300};
  const UnderstoodQuery understood = UnderstandQuery("date:today after:2009-08-14", newYork);
  EXPECT_EQ(understood.query.attributeExpressions,
            (Strings{"@cdate NUMGE 2009-08-19T00:00:00-05:00", "@cdate NUMLT 2009-08-20T00:00:00-05:00",
                     "@cdate NUMGE 2009-08-14T00:00:00-05:00"}));
}

// hasWords is true only when the phrase has a word that is wanted. Nothing, filters alone or words
// left out alone give false, while an unreadable filter such as "after:2009-13" is searched as
// words and gives true.
TEST(QueryLanguage, OnlyWordsWantedCountAsWords) {
  const struct {
    const char* query;
    bool hasWords;
  } cases[] = {{"", false},      {"from:山田 after:7d", false}, {"-広告", false}, {"from:山田 紅葉", true},
               {"a OR b", true}, {"after:2009-13", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(UnderstandQuery(c.query, kJapanNoon).hasWords, c.hasWords);
  }
}

// wordsToMark keeps the wanted words and quoted phrases in order, with a phrase as one entry
// including its space. The word left out and the filter value are not marked.
TEST(QueryLanguage, MarksTheWordsAndPhrasesWantedOnly) {
  const UnderstoodQuery understood = UnderstandQuery("紅葉 OR 温泉 -広告 \"露天 風呂\" from:山田", kJapanNoon);
  EXPECT_EQ(understood.wordsToMark, (Strings{"紅葉", "温泉", "露天 風呂"}));
}

// The reading writes each understood part back in the query language: full-width forms as ASCII, a
// month span as after: and before: days, counts back as the day they reach, folders with '/',
// has:添付 as has:attachment, and quoted values with their quotes. Parts that were not understood,
// like the lone OR, '-' and the empty from:, are left out.
TEST(QueryLanguage, ReadingShowsTheQueryAsUnderstoodInTheLanguageItself) {
  const struct {
    const char* query;
    const char* reading;
  } cases[] = {
      {"ｆｒｏｍ：山田　紅葉 OR 温泉 －広告 date:2009-08",
       "from:山田 紅葉 OR 温泉 -広告 after:2009-08-01 before:2009-09-01"},
      {"from:\"山田 太郎\" \"露天 風呂\" -\"a b\" folder:taro¥受信箱 has:添付 after:7d",
       "from:\"山田 太郎\" \"露天 風呂\" -\"a b\" folder:taro/受信箱 has:attachment after:2009-08-13"},
      {"OR - from: subject:\"re: 見積\"", "subject:\"re: 見積\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(UnderstandQuery(c.query, kJapanNoon).reading, c.reading);
  }
}

}  // namespace
}  // namespace corvidex_search
