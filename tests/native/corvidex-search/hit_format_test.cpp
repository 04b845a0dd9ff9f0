// The lines printed for hits: the tab-separated line keeps every hit on one line of five fields, and the JSON line
// is valid JSON in UTF-8 whatever bytes the attributes hold.
#include "conversation_format.h"
#include "hit_format.h"
#include "json_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using corvidex_search::AppendJsonString;
using corvidex_search::FormatHitJson;
using corvidex_search::FormatHitLine;
using corvidex_search::SearchHit;

const SearchHit kJapaneseHit{42, "cvdx:Z:\\m\\Account\\taro\\受信箱:0001.eml", "Mon, 1 Jan 2024 09:00:00 +0900",
                             "山田 <yamada@example.jp>", "見積の件"};

TEST(HitFormat, LineHoldsRankDateSenderSubjectAndUri) {
  EXPECT_EQ(FormatHitLine(3, kJapaneseHit),
            "3\tMon, 1 Jan 2024 09:00:00 +0900\t山田 <yamada@example.jp>\t見積の件\t"
            "cvdx:Z:\\m\\Account\\taro\\受信箱:0001.eml\r\n");
}

TEST(HitFormat, LineTurnsControlCharactersIntoSpacesAndKeepsEmptyFields) {
  const SearchHit hit{1, "cvdx:u", "", "a\tb", "x\r\ny\x7F"};
  EXPECT_EQ(FormatHitLine(1, hit), "1\t\ta b\tx  y \tcvdx:u\r\n");
}

TEST(HitFormat, JsonHasTheMembersInOrder) {
  EXPECT_EQ(FormatHitJson(1, kJapaneseHit),
            "{\"rank\":1,\"id\":42,\"uri\":\"cvdx:Z:\\\\m\\\\Account\\\\taro\\\\受信箱:0001.eml\","
            "\"date\":\"Mon, 1 Jan 2024 09:00:00 +0900\",\"from\":\"山田 <yamada@example.jp>\","
            "\"subject\":\"見積の件\"}\n");
  EXPECT_EQ(FormatHitJson(2, SearchHit{7, "cvdx:u", "", "", ""}),
            "{\"rank\":2,\"id\":7,\"uri\":\"cvdx:u\",\"date\":\"\",\"from\":\"\",\"subject\":\"\"}\n");
}

// A hit of a document that names its attached files has them last, in either form.
TEST(HitFormat, AHitWithAttachedFilesNamesThemLast) {
  SearchHit hit{1, "cvdx:u", "", "", "s"};
  hit.attachments = "見積書.xlsx | a\tb.txt";
  EXPECT_EQ(FormatHitLine(1, hit), "1\t\t\ts\tcvdx:u\t見積書.xlsx | a b.txt\r\n");
  EXPECT_EQ(FormatHitJson(1, hit),
            "{\"rank\":1,\"id\":1,\"uri\":\"cvdx:u\",\"date\":\"\",\"from\":\"\",\"subject\":\"s\","
            "\"attachments\":[\"見積書.xlsx\",\"a\\tb.txt\"]}\n");
}

// A conversation's lines: a message in two folders is one line with both URIs, a placeholder names its id, and the
// JSON tells each line's parent by its URI, or by its id where the parent is not in the index.
TEST(HitFormat, ConversationLinesHoldTheDepthBeforeTheHitLine) {
  corvidex_search::Conversation conversation;
  conversation.lines.resize(3);
  conversation.lines[0].id = "<a@x>";
  conversation.lines[1].id = "<b@x>";
  conversation.lines[1].copies = {SearchHit{4, "cvdx:inbox:b", "", "", "Re: s"},
                                  SearchHit{9, "cvdx:list:b", "", "", "Re: s"}};
  conversation.lines[1].depth = 1;
  conversation.lines[1].parent = 0;
  conversation.lines[2].copies = {SearchHit{5, "cvdx:sent:c", "", "", "Re: Re: s"}};
  conversation.lines[2].depth = 2;
  conversation.lines[2].parent = 1;
  using corvidex_search::FormatConversationJson;
  using corvidex_search::FormatConversationLine;
  EXPECT_EQ(FormatConversationLine(1, conversation, 0), "0\t1\t\t\t(not in the index) <a@x>\t\r\n");
  EXPECT_EQ(FormatConversationLine(2, conversation, 1), "1\t2\t\t\tRe: s\tcvdx:inbox:b | cvdx:list:b\r\n");
  EXPECT_EQ(FormatConversationJson(1, conversation, 0), "{\"rank\":1,\"messageId\":\"<a@x>\",\"depth\":0}\n");
  EXPECT_EQ(
      FormatConversationJson(2, conversation, 1),
      "{\"rank\":2,\"id\":4,\"uri\":\"cvdx:inbox:b\",\"date\":\"\",\"from\":\"\",\"subject\":\"Re: s\","
      "\"messageId\":\"<b@x>\",\"copies\":[\"cvdx:inbox:b\",\"cvdx:list:b\"],\"depth\":1,\"parentId\":\"<a@x>\"}\n");
  EXPECT_EQ(FormatConversationJson(3, conversation, 2),
            "{\"rank\":3,\"id\":5,\"uri\":\"cvdx:sent:c\",\"date\":\"\",\"from\":\"\",\"subject\":\"Re: Re: s\","
            "\"depth\":2,\"parent\":\"cvdx:inbox:b\"}\n");
}

struct JsonCase {
  const char* name;
  std::string text;
  std::string literal;
};

const JsonCase kJsonCases[] = {
    {"plain", "abc", "\"abc\""},
    {"quote_and_backslash", "say \"C:\\x\"", "\"say \\\"C:\\\\x\\\"\""},
    {"named_escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
    {"other_control_characters", std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\\u007f\""},
    {"nul_byte", std::string("a\0b", 3), "\"a\\u0000b\""},
    {"slash_stays", "a/b", "\"a/b\""},
    {"two_three_and_four_byte_characters", "é見😀", "\"é見😀\""},
    {"code_page_932_bytes_are_no_utf8", "\x8E\xF3\x90\x4D", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\x4D\""},
    {"lone_continuation_byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
    {"sequence_cut_at_the_end", "a\xE8\xA6", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"overlong_slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"overlong_three_bytes", "\xE0\x80\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"beyond_unicode", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"last_code_point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
};

// Test names show a case by its name, not as a dump of its bytes.
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonString : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonString, IsEscapedToValidUtf8) {
  std::string out = "[";
  AppendJsonString(out, GetParam().text);
  EXPECT_EQ(out, "[" + GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonString, ::testing::ValuesIn(kJsonCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
