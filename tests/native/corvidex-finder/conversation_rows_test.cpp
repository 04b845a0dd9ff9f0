// The rows of the conversation pane: a conversation's lines turned into what the window shows and what Enter opens.
#include "conversation_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvidex_finder::ConversationRows;
using corvidex_finder::kMaxShownDepth;
using corvidex_finder::MakeConversationRows;
using corvidex_search::Conversation;
using corvidex_search::ConversationLine;
using corvidex_search::HitDatabase;
using corvidex_search::SearchHit;

constexpr char kPlaceholder[] = "(not in the index) %1";
const std::string kSpace = "\xE3\x80\x80";   // U+3000
const std::string kReply = "\xE2\x94\x94 ";  // "└ "

SearchHit Copy(int id, const std::string& folder, HitDatabase database = HitDatabase::kIndex) {
  SearchHit hit;
  hit.id = id;
  hit.uri = "cvdx:Z:\\store\\Account\\" + folder + ":" + std::to_string(id) + ".eml";
  hit.date = "Mon, 1 Jan 2024 09:00:00 +0900";
  hit.from = "=?UTF-8?B?5bGx55Sw?= <yamada@example.jp>";  // 山田, as an index written without decoding holds it
  hit.subject = "Re: 見積";
  hit.database = database;
  return hit;
}

ConversationLine Line(std::vector<SearchHit> copies, std::string id, int depth, int parent) {
  ConversationLine line;
  line.copies = std::move(copies);
  line.id = std::move(id);
  line.depth = depth;
  line.parent = parent;
  return line;
}

TEST(ConversationRows, ShowTheTreeTheFoldersOfEveryCopyAndOpenTheFirst) {
  Conversation conversation;
  conversation.lines = {
      Line({Copy(1, "taro/受信箱")}, "<a@example.jp>", 0, -1),
      // One message in three folders, two copies in the same folder (one of them in the recent database).
      Line({Copy(7, "taro/送信済み"), Copy(3, "taro/受信箱/旅行", HitDatabase::kRecent), Copy(9, "taro/受信箱/旅行")},
           "<b@example.jp>", 1, 0),
      Line({}, "<gone@example.jp>", 2, 1),
      Line({Copy(4, "taro/受信箱")}, "<c@example.jp>", 3, 2),
  };
  conversation.hitLine = 3;
  const ConversationRows shown = MakeConversationRows(conversation, kPlaceholder);
  ASSERT_EQ(shown.rows.size(), 4u);
  EXPECT_EQ(shown.hitRow, 3);
  EXPECT_EQ(shown.messages, 3u);
  EXPECT_EQ(shown.placeholders, 1u);

  EXPECT_EQ(shown.rows[0].subject, "Re: 見積");
  EXPECT_EQ(shown.rows[0].sender, "山田 <yamada@example.jp>");
  EXPECT_EQ(shown.rows[0].date, "2024/01/01 09:00");
  EXPECT_EQ(shown.rows[1].subject, kReply + "Re: 見積");
  EXPECT_EQ(shown.rows[1].folders, "taro/送信済み, taro/受信箱/旅行");
  ASSERT_TRUE(shown.rows[1].opens);
  EXPECT_EQ(shown.rows[1].opens->id, 7);
  // The URI goes to Pickwire as the index holds it; the shown fields are decoded.
  EXPECT_EQ(shown.rows[1].opens->from, Copy(7, "").from);

  EXPECT_EQ(shown.rows[2].subject, kSpace + kReply + "(not in the index) <gone@example.jp>");
  EXPECT_EQ(shown.rows[2].sender, "");
  EXPECT_EQ(shown.rows[2].folders, "");
  EXPECT_FALSE(shown.rows[2].opens);
  EXPECT_EQ(shown.rows[3].subject, kSpace + kSpace + kReply + "Re: 見積");
}

TEST(ConversationRows, DeepChainsStopIndentingAndAHitOutsideTheLinesSelectsNone) {
  Conversation conversation;
  for (int depth = 0; depth < kMaxShownDepth + 5; ++depth) {
    conversation.lines.push_back(Line({Copy(depth + 1, "taro")}, "<m" + std::to_string(depth) + ">", depth, depth - 1));
  }
  conversation.hitLine = 99;  // a hit gone since it was found leaves no line of its own
  const ConversationRows shown = MakeConversationRows(conversation, kPlaceholder);
  EXPECT_EQ(shown.hitRow, -1);
  std::string deepest;
  for (int i = 1; i < kMaxShownDepth; ++i) deepest += kSpace;
  deepest += kReply + "Re: 見積";
  EXPECT_EQ(shown.rows[kMaxShownDepth].subject, deepest);
  EXPECT_EQ(shown.rows.back().subject, deepest);
  EXPECT_EQ(shown.rows.back().folders, "taro");
}

}  // namespace
