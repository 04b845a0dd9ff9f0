// Messages stored as the mail client gives them (not decoded) by the index database, against the stand-in library:
// the document of each, the header fields that give its attributes and hidden texts, and when nothing is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estraier_db_fixture.h"
#include "index/estraier_db.h"
#include "stored_documents.h"

namespace {
using namespace stored_documents;
using estraier_db_fixture::Attributes;
using estraier_db_fixture::EstraierDb;

// A message as the mail client gives it, converted from code page 932 to UTF-8 by the indexing job.
const char kJapaneseMessage[] =
    "Return-Path: <taro@example.jp>\r\n"
    "Received: from mx.example.jp by mail.example.jp;\r\n"
    "\tSun, 09 Aug 2009 10:00:01 +0900\r\n"
    "Date: Sun, 09 Aug 2009 10:00:00 +0900\r\n"
    "From: \xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E <taro@example.jp>\r\n"  // 山田太郎
    "To: \xE9\x88\xB4\xE6\x9C\xA8\xE8\x8A\xB1\xE5\xAD\x90 <hanako@example.jp>\r\n"  // 鈴木花子
    "Cc: jiro@example.jp\r\n"
    "SUBJECT: \xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2\r\n"  // 会議の議事録
    "To: team@example.jp\r\n"
    "Message-ID: <20090809100000.1234@example.jp>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain;\r\n"
    " charset=\"ISO-2022-JP\"\r\n"
    "X-Mailer: Edmax\r\n"
    "User-Agent: Mail/1.0\r\n"
    "X-Edmax-Attachment-File: \xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2.pdf\r\n"  // 議事録.pdf
    "\r\n"
    "\xE8\x8A\xB1\xE5\xAD\x90\xE3\x81\x95\xE3\x82\x93\r\n"  // 花子さん
    "\r\n"
    "\xE6\x98\xA8\xE6\x97\xA5\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\r"
    "\n";  // 昨日の議事録です。

// The document's URI is "cvdx:" followed by the path, which is how the reader finds it below.
TEST_F(EstraierDb, StoresAJapaneseMessageAsOneDocument) {
  const std::string path = "\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1\\00012.eml";  // 受信箱\00012.eml
  {
    CEstraierDb db;
    ASSERT_TRUE(db.IsLoaded());
    ASSERT_TRUE(db.Open(index.c_str()));
    EXPECT_EQ(db.PutMessage(path.c_str(), kJapaneseMessage), CEstraierDb::PutResult::kStored);
    EXPECT_TRUE(db.Close());
  }
  Reader reader(index);
  ASSERT_NE(reader.db, nullptr);
  // IdOf gives a positive id for a stored URI and -1 for an unknown one.
  const int id = reader.IdOf("cvdx:" + path);
  ASSERT_GT(id, 0);
  const StoredDocument stored = reader.Get(id);
  const std::string date = "Sun, 09 Aug 2009 10:00:00 +0900";
  const std::string subject = "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2";
  // From maps to @author, User-Agent to @ua, and Date to both dates; the two To fields are joined
  // by a space in message order; the folded Content-Type loses its line break but keeps the blank;
  // Return-Path, Received and MIME-Version give nothing.
  EXPECT_EQ(stored.attributes,
            (Attributes{
                {"@uri", "cvdx:" + path},
                {"@type", "message/rfc822"},
                {"@size", std::to_string(sizeof kJapaneseMessage - 1)},  // bytes, not characters
                {"@cdate", date},
                {"@mdate", date},
                {"@author", "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E <taro@example.jp>"},
                {"@to", "\xE9\x88\xB4\xE6\x9C\xA8\xE8\x8A\xB1\xE5\xAD\x90 <hanako@example.jp> team@example.jp"},
                {"@cc", "jiro@example.jp"},
                {"@title", subject},
                {"@message-id", "<20090809100000.1234@example.jp>"},
                {"@content-type", "text/plain; charset=\"ISO-2022-JP\""},
                {"@x-mailer", "Edmax"},
                {"@ua", "Mail/1.0"},
                {"@x-edmax-attachment-file", "\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2.pdf"},
            }));
  // Here the single subject field gives the whole hidden text.
  EXPECT_EQ(stored.hiddenTexts, subject);
  // The body is one text (line ends become spaces in the library's normalised form).
  EXPECT_EQ(stored.texts, (std::vector<std::string>{
                              "\xE8\x8A\xB1\xE5\xAD\x90\xE3\x81\x95\xE3\x82\x93 \xE6\x98\xA8\xE6\x97\xA5\xE3\x81\xAE"
                              "\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"}));
}

// Smaller messages, each with the header attributes it gives (beside "@uri", "@type" and "@size"), its hidden
// text and its texts.
TEST_F(EstraierDb, MapsHeaderFieldsOfMessages) {
  struct Case {
    const char* what;
    const char* text;
    Attributes headerAttributes;
    std::string hidden;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"an encoded-word subject stays encoded",
       "Subject: =?ISO-2022-JP?B?GyRCMnFEajxpGyhC?=\r\n\r\nx",
       {{"@title", "=?ISO-2022-JP?B?GyRCMnFEajxpGyhC?="}},
       "=?ISO-2022-JP?B?GyRCMnFEajxpGyhC?=",
       {"x"}},
      {"SUBJECT and Subject: the last in byte order gives the title, both give hidden text",
       "Subject: lower\r\nSUBJECT: upper\r\n\r\nx",
       {{"@title", "lower"}},
       "upper lower",
       {"x"}},
      {"a blank before the colon matches nothing", "Subject : no\r\nDate : no\r\n\r\nx", {}, "", {"x"}},
      {"a message that begins with an empty line", "\r\nSubject: in the body\r\n", {}, "", {"Subject: in the body"}},
      {"a message that ends with its empty line has an empty text", "Subject: s\r\n\r\n", {{"@title", "s"}}, "s", {}},
      {"unknown and trace fields give nothing",
       "Received: a\r\nReply-To: b\r\nMIME-Version: 1.0\r\n\r\nx",
       {},
       "",
       {"x"}},
  };
  // Each case puts under a new path into the same index, so each case's document is found by its
  // own URI among those left by earlier cases.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "Inbox\\" + std::to_string(++n);
    {
      CEstraierDb db;
      ASSERT_TRUE(db.Open(index.c_str()));
      EXPECT_EQ(db.PutMessage(path.c_str(), c.text), CEstraierDb::PutResult::kStored);
    }
    Reader reader(index);
    StoredDocument stored = reader.Get(reader.IdOf("cvdx:" + path));
    // @size is checked first, against the byte length of the text, before the fixed attributes are
    // dropped from the comparison.
    EXPECT_EQ(stored.attributes["@size"], std::to_string(std::string(c.text).size()));
    for (const char* fixed : {"@uri", "@type", "@size"}) stored.attributes.erase(fixed);
    EXPECT_EQ(stored.attributes, c.headerAttributes);
    EXPECT_EQ(stored.hiddenTexts, c.hidden);
    EXPECT_EQ(stored.texts, c.texts);
  }
}

TEST_F(EstraierDb, StoresNothingWithoutABodyOrWhileClosedAndOnceForTheSamePath) {
  {
    CEstraierDb db;
    // Closed: built, not stored.
    EXPECT_EQ(db.PutMessage("Inbox\\closed", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
    ASSERT_TRUE(db.Open(index.c_str()));
    // A header without the empty line that starts a body is skipped.
    EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\nTo: t\r\n"), CEstraierDb::PutResult::kSkipped);
    EXPECT_EQ(db.PutMessage("Inbox\\2", ""), CEstraierDb::PutResult::kSkipped);
    EXPECT_EQ(db.PutMessage("Inbox\\3", "Subject: first\r\n\r\none"), CEstraierDb::PutResult::kStored);
    // A second put under the same path replaces the first document instead of adding another, so
    // the count stays 1.
    EXPECT_EQ(db.PutMessage("Inbox\\3", "Subject: second\r\n\r\ntwo"), CEstraierDb::PutResult::kStored);
    EXPECT_EQ(db.GetDocNum(), 1);
  }
  Reader reader(index);
  EXPECT_EQ(reader.DocNum(), 1);
  // The paths whose puts were skipped have no document.
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\closed"), -1);
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\1"), -1);
  EXPECT_EQ(reader.Get(reader.IdOf("cvdx:Inbox\\3")).attributes["@title"], "second");
}
}  // namespace
