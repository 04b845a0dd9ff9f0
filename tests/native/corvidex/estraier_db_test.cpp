// The index database object and the document mapping against the stand-in full-text library (libestraier.so of
// this build): documents are read back through a table of our own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "index/estraier_db.h"
#include "index/md5.h"
#include "index/message_indexer.h"
#include "log/diagnostic_log.h"
#include "stored_documents.h"

namespace {
namespace fs = std::filesystem;

using namespace stored_documents;

// Fixture giving each test its own directory under /tmp, with index as the database path inside
// it; SetUp creates only the directory, so nothing exists at index until a test opens it.
class EstraierDb : public ::testing::Test {
 protected:
  // Points libraryPath at the library in the build's bin directory and skips the test when that
  // file is absent, before any directory is made; dir then stays empty and TearDown removes
  // nothing.
  void SetUp() override {
    libraryPath = kBinDir + "/libestraier.so";
    if (!fs::exists(libraryPath)) GTEST_SKIP() << "stand-in library not built: " << libraryPath;
    // mkdtemp rewrites the six X characters in place, so the array must be writable; dir copies
    // the name it made, and a null result fails the test here.
    char pattern[] = "/tmp/corvidex-db-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    index = dir + "/index";
  }
  // Removes the directory with the index and any log written into it; when SetUp skipped, dir is
  // empty and this does nothing.
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Reads the database at index with a separate binding (the object under test must have closed it).
  using Reader = StoredDocumentReader;

  // Per-test directory; the logging test also writes its log file here.
  std::string dir;
  // Database path given both to Open and to Reader.
  std::string index;
};

using Attributes = std::map<std::string, std::string>;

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

// One full message is put, the object is closed, and a separate binding reads it back. Each header
// field the mapping knows gives one attribute. The two To fields are joined by a space, and the
// folded Content-Type line is unfolded. Return-Path, Received and MIME-Version give no attribute.
TEST_F(EstraierDb, StoresAJapaneseMessageAsOneDocument) {
  // Folder and file are separated by a backslash, and the document URI is this path behind the
  // prefix cvdx:.
  const std::string path = "\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1\\00012.eml";  // 受信箱\00012.eml
  {
    // The block ends the object's lifetime, so the database is closed before Reader opens it.
    CEstraierDb db;
    ASSERT_TRUE(db.IsLoaded());
    ASSERT_TRUE(db.Open(index.c_str()));
    EXPECT_EQ(db.PutMessage(path.c_str(), kJapaneseMessage), CEstraierDb::PutResult::kStored);
    EXPECT_TRUE(db.Close());
  }
  Reader reader(index);
  ASSERT_NE(reader.db, nullptr);
  // IdOf gives a positive id only when a document has that URI; other tests show -1 when none
  // does.
  const int id = reader.IdOf("cvdx:" + path);
  ASSERT_GT(id, 0);
  const StoredDocument stored = reader.Get(id);
  const std::string date = "Sun, 09 Aug 2009 10:00:00 +0900";
  const std::string subject = "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2";
  // sizeof counts the terminating zero, hence the minus one. @cdate and @mdate both come from the
  // one Date field.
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
  // The subject is stored twice, as @title and as the document's hidden text.
  EXPECT_EQ(stored.hiddenTexts, subject);
  // The body is one text (line ends become spaces in the library's normalised form).
  EXPECT_EQ(stored.texts, (std::vector<std::string>{
                              "\xE8\x8A\xB1\xE5\xAD\x90\xE3\x81\x95\xE3\x82\x93 \xE6\x98\xA8\xE6\x97\xA5\xE3\x81\xAE"
                              "\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"}));
}

// Smaller messages, each with the header attributes it gives (beside "@uri", "@type" and "@size"), its hidden
// text and its texts.
TEST_F(EstraierDb, MapsHeaderFieldsOfMessages) {
  // One message to put. headerAttributes leaves out @uri, @type and @size, which are checked
  // separately.
  struct Case {
    const char* what;
    const char* text;
    Attributes headerAttributes;
    std::string hidden;
    std::vector<std::string> texts;
  };
  // Field names match without regard to case, but a blank before the colon matches nothing. With
  // both Subject and SUBJECT present, names are taken in byte order. 'U' (0x55) sorts before 'u'
  // (0x75), so SUBJECT comes first, Subject last gives the title, and hidden text is "upper
  // lower". A leading empty line puts the whole rest into the body.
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
  // Numbers the paths, so each case writes its own document into the one index that all cases
  // share.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "Inbox\\" + std::to_string(++n);
    {
      // No Close here: destroying the object alone must leave the document readable by Reader.
      CEstraierDb db;
      ASSERT_TRUE(db.Open(index.c_str()));
      EXPECT_EQ(db.PutMessage(path.c_str(), c.text), CEstraierDb::PutResult::kStored);
    }
    Reader reader(index);
    StoredDocument stored = reader.Get(reader.IdOf("cvdx:" + path));
    // Byte length of the text without its terminator, matching what PutMessage was given.
    EXPECT_EQ(stored.attributes["@size"], std::to_string(std::string(c.text).size()));
    // Drops the three attributes every document has, so what is left compares with the case's
    // header attributes.
    for (const char* fixed : {"@uri", "@type", "@size"}) stored.attributes.erase(fixed);
    EXPECT_EQ(stored.attributes, c.headerAttributes);
    EXPECT_EQ(stored.hiddenTexts, c.hidden);
    EXPECT_EQ(stored.texts, c.texts);
  }
}

// Nothing is stored when the put comes before Open, when the message has no empty line ending its
// header, or when the message is empty. A second put under the same path replaces the first.
TEST_F(EstraierDb, StoresNothingWithoutABodyOrWhileClosedAndOnceForTheSamePath) {
  {
    CEstraierDb db;
    // Closed: built, not stored.
    EXPECT_EQ(db.PutMessage("Inbox\\closed", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
    ASSERT_TRUE(db.Open(index.c_str()));
    // The header has fields but no empty line after it, so there is no body and the put is
    // skipped.
    EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\nTo: t\r\n"), CEstraierDb::PutResult::kSkipped);
    EXPECT_EQ(db.PutMessage("Inbox\\2", ""), CEstraierDb::PutResult::kSkipped);
    EXPECT_EQ(db.PutMessage("Inbox\\3", "Subject: first\r\n\r\none"), CEstraierDb::PutResult::kStored);
    EXPECT_EQ(db.PutMessage("Inbox\\3", "Subject: second\r\n\r\ntwo"), CEstraierDb::PutResult::kStored);
    // One document, although Inbox\3 was stored twice.
    EXPECT_EQ(db.GetDocNum(), 1);
  }
  Reader reader(index);
  EXPECT_EQ(reader.DocNum(), 1);
  // -1 from IdOf: the put made before Open left no document.
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\closed"), -1);
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\1"), -1);
  EXPECT_EQ(reader.Get(reader.IdOf("cvdx:Inbox\\3")).attributes["@title"], "second");
}

// CMessageIndexer is run over one open database in three settings: skipping off, skipping on for
// raw documents, and skipping on for decoded documents. With skipping on, a message is unchanged
// when its stored stamp, such as "plain1:" followed by the hex MD5 of the text, equals the new
// one. textsMade counts how often the UTF-8 text is asked for.
TEST_F(EstraierDb, ReindexingSkipsOnlyDocumentsMadeFromTheSameTextInTheSameWay) {
  using Outcome = CMessageIndexer::Outcome;
  const std::string first = "Subject: first\r\n\r\none", second = "Subject: second\r\n\r\ntwo";
  int textsMade = 0;
  // This lambda hides the fixture member index, hence this->index further down.
  auto index = [&](CMessageIndexer& indexer, const char* path, const std::string& text) {
    return indexer.Index(path, text, [&] {
      ++textsMade;
      return text.c_str();
    });
  };
  CEstraierDb db;
  ASSERT_TRUE(db.Open(this->index.c_str()));
  // The bool turns skipping on: everyTime, built with false, puts on every call and writes no
  // stamp.
  CMessageIndexer everyTime(db, false, DocumentFormat::kRaw);
  CMessageIndexer plain(db, true, DocumentFormat::kRaw);
  CMessageIndexer decoded(db, true, DocumentFormat::kDecoded);

  // Documents stored before skipping was on carry no stamp: each is put again once.
  EXPECT_EQ(index(everyTime, "Inbox\\old", first), Outcome::kStored);
  // A document put with skipping off has an empty stamp, so the next plain put stores it again and
  // stamps it.
  EXPECT_EQ(db.StoredSourceStamp("Inbox\\old"), "");
  EXPECT_EQ(index(plain, "Inbox\\old", first), Outcome::kStored);
  EXPECT_EQ(db.StoredSourceStamp("Inbox\\old"), "plain1:" + Md5Hex(first));

  // Holds a reference to one of the three indexers above. Each step acts on what the earlier steps
  // left in the database, so their order matters.
  struct Step {
    const char* name;
    CMessageIndexer& indexer;
    const char* path;
    std::string text;
    Outcome outcome;
    int textsMade;  // UTF-8 texts asked for: none when the message is neither parsed nor put, none when decoded
  };
  // Some steps worked through. The decoded indexer stores Inbox\b again because the format
  // differs, and asks for no UTF-8 text. A text without a body gives kRemoved and deletes Inbox\b.
  // An empty text deletes Inbox\old without asking for a text. Only Inbox\a is left.
  const Step steps[] = {
      {"a new message", plain, "Inbox\\a", first, Outcome::kStored, 1},
      {"a second new message", plain, "Inbox\\b", second, Outcome::kStored, 1},
      {"the same text again", plain, "Inbox\\a", first, Outcome::kUnchanged, 0},
      {"the same text again, already stamped", plain, "Inbox\\old", first, Outcome::kUnchanged, 0},
      {"a changed text", plain, "Inbox\\a", second, Outcome::kStored, 1},
      {"the same text under another setting", decoded, "Inbox\\b", second, Outcome::kStored, 0},
      {"then unchanged under that setting", decoded, "Inbox\\b", second, Outcome::kUnchanged, 0},
      {"a text without a body", plain, "Inbox\\b", "Subject: no body", Outcome::kRemoved, 1},
      {"an empty text", plain, "Inbox\\old", "", Outcome::kRemoved, 0},
      {"skipping off puts every time", everyTime, "Inbox\\a", second, Outcome::kStored, 1},
  };
  for (const Step& step : steps) {
    textsMade = 0;
    EXPECT_EQ(index(step.indexer, step.path, step.text), step.outcome) << step.name;
    EXPECT_EQ(textsMade, step.textsMade) << step.name;
  }
  // Read before Close, because the object reports 0 documents once closed.
  const int before = db.GetDocNum();
  db.Close();

  Reader reader(this->index);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(reader.DocNum(), 1);
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\b"), -1) << "a message that makes no document leaves none behind";
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\old"), -1);
  const StoredDocument a = reader.Get(reader.IdOf("cvdx:Inbox\\a"));
  EXPECT_EQ(a.attributes.at("@title"), "second");
  // The last put, with skipping off, replaced the stamped document with one that has no stamp
  // attribute.
  EXPECT_EQ(a.attributes.count(kSourceStampAttribute), 0u) << "with skipping off a document is as it always was";
}

// A first index (the index held no document when the job began) stores without looking up: the same documents,
// stamped, that a later job finds unchanged.
TEST_F(EstraierDb, AFirstIndexStoresTheSameStampedDocumentsWithoutLookingUp) {
  using Outcome = CMessageIndexer::Outcome;
  const std::string text = "Subject: s\r\n\r\nbody";
  CEstraierDb db;
  ASSERT_TRUE(db.Open(this->index.c_str()));
  CMessageIndexer first(db, true, DocumentFormat::kRaw);
  // From here on, documents are stored without first looking up what is stored. A message without
  // a body still gives kRemoved.
  first.AssumeNoneStored();
  EXPECT_EQ(first.Index("Inbox\\1", text, [&] { return text.c_str(); }), Outcome::kStored);
  EXPECT_EQ(first.Index("Inbox\\2", "Subject: no body", [] { return "Subject: no body"; }), Outcome::kRemoved);
  // The document is stamped exactly as a normal stamped put would stamp it.
  EXPECT_EQ(db.StoredSourceStamp("Inbox\\1"), "plain1:" + Md5Hex(text));
  CMessageIndexer later(db, true, DocumentFormat::kRaw);
  // A later indexer does look up, finds the same stamp and reports kUnchanged.
  EXPECT_EQ(later.Index("Inbox\\1", text, [&] { return text.c_str(); }), Outcome::kUnchanged);
  EXPECT_EQ(db.GetDocNum(), 1);
}

// Messages as the mail client returns them (7bit mail as sent, 8bit text in code page 932), stored with decoding:
// each with the header attributes it gives (beside "@uri" and "@type"), its hidden texts and its text.
TEST_F(EstraierDb, StoresDecodedDocuments) {
  // A message exactly as the client gave it; headerAttributes leaves out the three fixed
  // attributes.
  struct Case {
    const char* what;
    std::string raw;
    Attributes headerAttributes;
    std::string hidden;
    std::vector<std::string> texts;
  };
  const std::string title = "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2";  // 会議の議事録
  const std::string invoice = "\xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8";                                    // 請求書
  const std::string estimate = "\xE8\xA6\x8B\xE7\xA9\x8D\xE3\x82\x82\xE3\x82\x8A";                       // 見積もり
  // In the multipart case, the preamble before the first boundary is not a text, and only the text
  // part becomes the body. The attachment's file name, decoded, follows the title in the hidden
  // text, separated by a space.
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
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder name outside ASCII, to check that the URI keeps such bytes.
    const std::string path = "\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1\\" + std::to_string(++n) + ".eml";  // 受信箱
    {
      CEstraierDb db;
      ASSERT_TRUE(db.Open(index.c_str()));
      EXPECT_EQ(db.PutDecodedMessage(path.c_str(), c.raw), CEstraierDb::PutResult::kStored);
    }
    Reader reader(index);
    StoredDocument stored = reader.Get(reader.IdOf("cvdx:" + path));
    EXPECT_EQ(stored.attributes["@uri"], "cvdx:" + path);
    EXPECT_EQ(stored.attributes["@type"], "message/rfc822");
    // @size is the byte length of the raw text, not of the decoded one.
    EXPECT_EQ(stored.attributes["@size"], std::to_string(c.raw.size()));  // as the client gave it
    for (const char* fixed : {"@uri", "@type", "@size"}) stored.attributes.erase(fixed);
    EXPECT_EQ(stored.attributes, c.headerAttributes);
    EXPECT_EQ(stored.hiddenTexts, c.hidden);
    EXPECT_EQ(stored.texts, c.texts);
  }
}

TEST_F(EstraierDb, StoresNoDecodedDocumentWithoutABodyAndLogsWhatTheReaderNoticed) {
  const fs::path log = fs::path(dir) / "Corvidex.log";
  // The log is written inside dir, so TearDown removes it.
  ASSERT_TRUE(StartDiagnosticLog(log.string().c_str()));
  {
    CEstraierDb db;
    ASSERT_TRUE(db.Open(index.c_str()));
    EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\nTo: t\r\n"), CEstraierDb::PutResult::kSkipped);
    EXPECT_EQ(db.PutDecodedMessage("Inbox\\2", ""), CEstraierDb::PutResult::kSkipped);
    // An unknown charset does not stop the document from being stored; the problem is only logged.
    EXPECT_EQ(db.PutDecodedMessage("Inbox\\3", "Subject: s\r\nContent-Type: text/plain; charset=x-no-such\r\n\r\nx"),
              CEstraierDb::PutResult::kStored);
    EXPECT_EQ(db.GetDocNum(), 1);
  }
  Reader reader(index);
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\1"), -1);
  EXPECT_GT(reader.IdOf("cvdx:Inbox\\3"), 0);
  std::ifstream in(log);
  const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // rfind at position 0 checks that the log starts with this message's path, so the two skipped
  // puts wrote nothing before it.
  EXPECT_EQ(logged.rfind("Inbox\\3: ", 0), 0u) << logged;  // the unknown charset, after the message's path
  EXPECT_NE(logged.find("x-no-such"), std::string::npos) << logged;
}

// Keeps only the distinct stages reported; the text passed with each stage is ignored.
class RecordingObserver : public IInformerObserver {
 public:
  void OnInform(const char*, int stage) override { stages.insert(stage); }
  std::set<int> stages;
};

// Folder search is a prefix match on the path without regard to case. It takes in subfolders and
// longer names such as inbox2, but not the shorter Inbo or an unrelated Outbox.
TEST_F(EstraierDb, FindsAFoldersDocumentsByPrefixAndRemovesThem) {
  CEstraierDb db;
  RecordingObserver observer;
  // A binding that is not open reports zero documents and zero words.
  EXPECT_EQ(db.GetDocNum(), 0);
  EXPECT_EQ(db.GetWordNum(), 0);
  ASSERT_TRUE(db.Open(index.c_str()));
  db.SetInformer(&observer);
  for (const char* path : {"Inbox\\1", "inbox2\\1", "INBOX\\sub\\1", "Outbox\\1", "Inbo\\1"}) {
    ASSERT_EQ(db.PutMessage(path, "Subject: s\r\n\r\nsome words"), CEstraierDb::PutResult::kStored);
  }

  // SearchFolder returns an id array and sets count. Each URI, and then the array, is released
  // with FreeMemory. A null URI is kept as "(none)", and the results are sorted because their
  // order is not asserted.
  auto uris = [&](const char* folder) {
    std::vector<std::string> found;
    int count = -1;
    int* ids = db.SearchFolder(folder, &count);
    for (int i = 0; i < count; ++i) {
      char* uri = db.GetDocUri(ids[i]);
      found.push_back(uri ? uri : "(none)");
      db.FreeMemory(uri);
    }
    db.FreeMemory(ids);
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(uris("Inbox"), (std::vector<std::string>{"cvdx:INBOX\\sub\\1", "cvdx:Inbox\\1", "cvdx:inbox2\\1"}));
  EXPECT_TRUE(uris("Drafts").empty());
  EXPECT_TRUE(uris("").empty());  // an empty prefix is refused, not "everything"

  int count = 0;
  int* ids = db.SearchFolder("Outbox", &count);
  ASSERT_EQ(count, 1);
  const int outboxId = ids[0];
  db.FreeMemory(ids);
  // Removing the same id a second time must have no effect on the other documents.
  db.RemoveDoc(outboxId);
  db.RemoveDoc(outboxId);  // gone already: ignored
  EXPECT_EQ(db.GetDocUri(outboxId), nullptr);
  EXPECT_TRUE(uris("Outbox").empty());
  // Four of the five documents are left.
  EXPECT_EQ(db.GetDocNum(), 4);

  // Flush comes before the word count is checked to be above zero.
  db.Flush();
  EXPECT_GT(db.GetWordNum(), 0);
  EXPECT_TRUE(db.Close());
  // Between them, Flush and Close reported exactly these two stages.
  EXPECT_EQ(observer.stages, (std::set<int>{IInformerObserver::kFlushingStage, IInformerObserver::kClosingStage}));
  // Once closed, the counts are back to zero and lookups give null.
  EXPECT_EQ(db.GetDocNum(), 0);
  EXPECT_EQ(db.GetWordNum(), 0);
  EXPECT_EQ(db.GetDocUri(1), nullptr);
}

// Whether the binding loads is checked for the library found by name, the library found by path, a
// library missing one symbol, and a missing file. In every case nothing may be printed on stdout
// or stderr.
TEST_F(EstraierDb, BindingNeedsTheCompleteLibraryAndSaysNothing) {
  struct Case {
    const char* what;
    std::string library;  // empty: the system loader by bare name (the build's bin is on the search path)
    bool loaded;
  };
  const Case cases[] = {
      {"the complete library by name", "", true},
      {"the complete library", kBinDir + "/libestraier.so", true},
      {"without est_vector_cosine", kBinDir + "/novector/libestraier.so", false},
      {"no library", dir + "/missing/libestraier.so", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    libraryPath = c.library;
    // Captures both streams before the object is built, so any output from loading or failing to
    // load makes the checks below fail.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
      // An empty library string uses the default constructor; any other uses kPathLoader after
      // libraryPath was set above. The temporary object is destroyed inside the capture.
      const bool loaded = c.library.empty() ? CEstraierDb().IsLoaded() : CEstraierDb(kPathLoader).IsLoaded();
      EXPECT_EQ(loaded, c.loaded);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}
}  // namespace
