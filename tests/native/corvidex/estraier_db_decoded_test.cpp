// Messages stored decoded by the index database, against the stand-in library: the document each character set,
// transfer encoding and multipart gives, and a message without a body, with what its reader noticed in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "estraier_db_fixture.h"
#include "index/estraier_db.h"
#include "log/diagnostic_log.h"
#include "stored_documents.h"

namespace {
namespace fs = std::filesystem;

using namespace stored_documents;
using estraier_db_fixture::Attributes;
using estraier_db_fixture::EstraierDb;

// Messages as the mail client returns them (7bit mail as sent, 8bit text in code page 932), stored with decoding:
// each with the header attributes it gives (beside "@uri" and "@type"), its hidden texts and its text.
TEST_F(EstraierDb, StoresDecodedDocuments) {
  // One message per case. headerAttributes holds only what the header gives, since "@uri", "@type"
  // and "@size" are checked apart and erased before the map is compared. hidden is all hidden
  // texts as one string, joined by a single space, as the multipart case shows: the subject and
  // then the attachment's file name. texts lists the body texts in order.
  struct Case {
    const char* what;
    std::string raw;
    Attributes headerAttributes;
    std::string hidden;
    std::vector<std::string> texts;
  };
  // These strings each appear twice in a case, once as the decoded @title and once as the hidden
  // text, because the subject is stored in both.
  const std::string title = "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2";  // 会議の議事録
  const std::string invoice = "\xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8";                                    // 請求書
  const std::string estimate = "\xE8\xA6\x8B\xE7\xA9\x8D\xE3\x82\x82\xE3\x82\x8A";                       // 見積もり
  const Case cases[] = {
      {"ISO-2022-JP: encoded words in the header, JIS in the body",
       "Date: Sun, 09 Aug 2009 10:00:00 +0900\r\n"
       "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <taro@example.jp>\r\n"
       "Subject: =?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?=\r\n"
       "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
       "\r\n"
       "\x1B$B:rF|$N5D;vO?$G$9!#\x1B(B\r\n",
       {{"@cdate", "Sun, 09 Aug 2009 10:00:00 +0900"},
        {"@mdate", "Sun, 09 Aug 2009 10:00:00 +0900"},
        {"@author", "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E <taro@example.jp>"},  // 山田太郎
        {"@title", title},
        {"@content-type", "text/plain; charset=ISO-2022-JP"}},
       title,
       {"\xE6\x98\xA8\xE6\x97\xA5\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2"
        "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"}},
      {"UTF-8 in base64",
       "Subject: =?UTF-8?B?6KuL5rGC5pu4?=\r\n"
       "Content-Type: text/plain; charset=UTF-8\r\n"
       "Content-Transfer-Encoding: base64\r\n"
       "\r\n"
       "6Iqx5a2Q44GV44KT44G4DQroq4vmsYLmm7jjgpLpgIHjgorjgb7jgZnjgIINCg==\r\n",
       {{"@title", invoice}, {"@content-type", "text/plain; charset=UTF-8"}},
       invoice,
       {"\xE8\x8A\xB1\xE5\xAD\x90\xE3\x81\x95\xE3\x82\x93\xE3\x81\xB8 "  // 花子さんへ 請求書を送ります。
        "\xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8\xE3\x82\x92\xE9\x80\x81\xE3\x82\x8A"
        "\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"}},
      {"UTF-8 in quoted-printable",
       "Subject: =?UTF-8?Q?=E8=A6=8B=E7=A9=8D=E3=82=82=E3=82=8A?=\r\n"
       "Content-Type: text/plain; charset=UTF-8\r\n"
       "Content-Transfer-Encoding: quoted-printable\r\n"
       "\r\n"
       "=E8=A6=8B=E7=A9=8D=E3=82=82=E3=82=8A=E3=81=AE=E4=BB=B6=E3=81=A7=E3=81=99=E3=\r\n"
       "=80=82\r\n",
       {{"@title", estimate}, {"@content-type", "text/plain; charset=UTF-8"}},
       estimate,
       {"\xE8\xA6\x8B\xE7\xA9\x8D\xE3\x82\x82\xE3\x82\x8A"
        "\xE3\x81\xAE\xE4\xBB\xB6\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"}},
      {"multipart: the text part is the text, the attachment's encoded file name a hidden text",
       "Subject: =?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?=\r\n"
       "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
       "\r\n"
       "This is a multi-part message in MIME format.\r\n"
       "--b1\r\n"
       "Content-Type: text/plain; charset=Shift_JIS\r\n"
       "Content-Transfer-Encoding: 8bit\r\n"
       "\r\n"
       "\x93Y\x95t\x82\xB5\x82\xDC\x82\xB7\x81\x42\r\n"  // 添付します。 in code page 932
       "--b1\r\n"
       "Content-Type: application/pdf; name=\"=?ISO-2022-JP?B?GyRCNUQ7dk8/GyhCLnBkZg==?=\"\r\n"
       "Content-Disposition: attachment; filename=\"=?ISO-2022-JP?B?GyRCNUQ7dk8/GyhCLnBkZg==?=\"\r\n"
       "Content-Transfer-Encoding: base64\r\n"
       "\r\n"
       "JVBERi0xLjQKJcfsj6IK\r\n"
       "--b1--\r\n",
       {{"@title", title}, {"@content-type", "multipart/mixed; boundary=\"b1\""}},
       title + " \xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2.pdf",  // 議事録.pdf
       {"\xE6\xB7\xBB\xE4\xBB\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"}},
      {"code page 932 as the client gives 8bit mail",
       "Subject: \x89\xEF\x8B\x63\r\n"  // 会議
       "Content-Type: text/plain; charset=Shift_JIS\r\n"
       "\r\n"
       "\x93Y\x95t\x82\xB5\x82\xDC\x82\xB7\x81\x42\r\n",
       {{"@title", "\xE4\xBC\x9A\xE8\xAD\xB0"}, {"@content-type", "text/plain; charset=Shift_JIS"}},
       "\xE4\xBC\x9A\xE8\xAD\xB0",
       {"\xE6\xB7\xBB\xE4\xBB\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"}},
  };
  // n numbers the messages 1, 2, 3 and so on, so each case's document gets its own URI in the one
  // index that all cases share.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path joins a UTF-8 folder name and the number with a backslash, for example the folder
    // name followed by "\\1.eml" in the first case, so the URI check below also covers non-ASCII
    // paths.
    const std::string path = "\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1\\" + std::to_string(++n) + ".eml";  // 受信箱
    {
      // The database lives in its own block, so it is destroyed before the Reader opens the same
      // index.
      CEstraierDb db;
      ASSERT_TRUE(db.Open(index.c_str()));
      EXPECT_EQ(db.PutDecodedMessage(path.c_str(), c.raw), CEstraierDb::PutResult::kStored);
    }
    Reader reader(index);
    // The URI is the path with "cvdx:" in front, as the @uri check below confirms.
    StoredDocument stored = reader.Get(reader.IdOf("cvdx:" + path));
    EXPECT_EQ(stored.attributes["@uri"], "cvdx:" + path);
    EXPECT_EQ(stored.attributes["@type"], "message/rfc822");
    // @size counts the bytes of the raw message as passed, not of the decoded text, so each CRLF
    // and each base64 line counts as given.
    EXPECT_EQ(stored.attributes["@size"], std::to_string(c.raw.size()));  // as the client gave it
    // Erasing the three fixed attributes leaves exactly the header attributes a case expects. Any
    // extra attribute, such as an @author where the header has no From, then fails the comparison.
    for (const char* fixed : {"@uri", "@type", "@size"}) stored.attributes.erase(fixed);
    EXPECT_EQ(stored.attributes, c.headerAttributes);
    EXPECT_EQ(stored.hiddenTexts, c.hidden);
    EXPECT_EQ(stored.texts, c.texts);
  }
}

// A header with no empty line after it gives no document (kSkipped), and so does an empty message.
// An unknown charset still stores a document, and the log then begins with that message's path.
TEST_F(EstraierDb, StoresNoDecodedDocumentWithoutABodyAndLogsWhatTheReaderNoticed) {
  const fs::path log = fs::path(dir) / "Corvidex.log";
  // The log starts before the database opens, so that whatever the reader notices during the puts
  // lands in the file read back below.
  ASSERT_TRUE(StartDiagnosticLog(log.string().c_str()));
  {
    CEstraierDb db;
    ASSERT_TRUE(db.Open(index.c_str()));
    // The header ends without the empty line that starts a body, so this message counts as having
    // no body.
    EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\nTo: t\r\n"), CEstraierDb::PutResult::kSkipped);
    EXPECT_EQ(db.PutDecodedMessage("Inbox\\2", ""), CEstraierDb::PutResult::kSkipped);
    // The charset "x-no-such" names no known character set, yet the message is still stored, and
    // the reader's note about it goes to the log.
    EXPECT_EQ(db.PutDecodedMessage("Inbox\\3", "Subject: s\r\nContent-Type: text/plain; charset=x-no-such\r\n\r\nx"),
              CEstraierDb::PutResult::kStored);
    // The count is 1 because the two skipped messages left nothing in the index.
    EXPECT_EQ(db.GetDocNum(), 1);
  }
  Reader reader(index);
  // IdOf gives -1 for a URI that has no document.
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\1"), -1);
  // The stored message gets a positive id.
  EXPECT_GT(reader.IdOf("cvdx:Inbox\\3"), 0);
  std::ifstream in(log);
  const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // rfind from position 0 matches only at the very start, so the log's first line must begin with
  // the third message's path. The two skipped messages logged nothing before it.
  EXPECT_EQ(logged.rfind("Inbox\\3: ", 0), 0u) << logged;  // the unknown charset, after the message's path
  EXPECT_NE(logged.find("x-no-such"), std::string::npos) << logged;
}
}  // namespace
