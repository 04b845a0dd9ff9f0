// Documents read with their attached files (Corvidex.conf's attachments=text) against the stand-in full-text
// library: what the files add, that a message without files gives the same document as before, that the source
// stamp stores again only the messages with files when the setting changes, and what the log says of a bad file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "attachment_fixtures.h"
#include "index/estraier_db.h"
#include "index/message_document.h"
#include "index/message_indexer.h"
#include "log/diagnostic_log.h"
#include "stored_documents.h"

namespace {
namespace fs = std::filesystem;
using namespace stored_documents;
using attachment_fixtures::Base64;
using attachment_fixtures::Fixture;

// A message with a text part and the given files (name, media type, bytes), as mail programs send them.
std::string MessageWithFiles(const std::string& subject,
                             const std::vector<std::tuple<std::string, std::string, std::string>>& files) {
  // The body part is ISO-2022-JP, so the check that texts[0] is "資料です" also covers decoding the
  // body's charset.
  std::string raw = "Subject: " + subject +
                    "\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                    "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1B$B;qNA$G$9\x1B(B\r\n";  // 資料です
  // Each file part gets an attachment disposition and base64. Base64 ends its output with CRLF, so
  // the next "--b" or the closing "--b--" starts its own line.
  for (const auto& [name, type, bytes] : files) {
    raw += "--b\r\nContent-Type: " + type + "\r\nContent-Disposition: attachment; filename=\"" + name +
           "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(bytes);
  }
  return raw + "--b--\r\n";
}

const std::string kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

class AttachmentDocument : public ::testing::Test {
 protected:
  // The test is skipped when libestraier.so has not been built in kBinDir; dir then stays empty,
  // which TearDown checks before removing anything.
  void SetUp() override {
    libraryPath = kBinDir + "/libestraier.so";
    if (!fs::exists(libraryPath)) GTEST_SKIP() << "stand-in library not built: " << libraryPath;
    char pattern[] = "/tmp/corvidex-files-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the path of the directory it
    // created.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    index = dir + "/index";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // The documents of the messages (path, raw text) stored in a new index in format.
  std::vector<StoredDocument> Store(DocumentFormat format,
                                    const std::vector<std::pair<std::string, std::string>>& messages) {
    // Each call numbers a fresh index ("index1", "index2", ...), so the two formats compared in
    // one test never share a database and every Index call here is expected to store.
    const std::string path = index + std::to_string(++stores);
    {
      CEstraierDb db;
      EXPECT_TRUE(db.Open(path.c_str())) << db.LastErrorCode() << " " << path;
      CMessageIndexer indexer(db, false, format);
      for (const auto& [path, raw] : messages) {
        EXPECT_EQ(indexer.Index(path.c_str(), raw, [] { return nullptr; }), CMessageIndexer::Outcome::kStored);
      }
    }
    StoredDocumentReader reader(path);
    std::vector<StoredDocument> documents;
    // Documents are fetched by the "cvdx:" URI built from each path, in the order of messages, so
    // read[i] and before[i] are the same message.
    for (const auto& [path, raw] : messages) documents.push_back(reader.Get(reader.IdOf("cvdx:" + path)));
    return documents;
  }

  std::string dir;
  std::string index;
  int stores = 0;
};

// The first message carries three files: a Word document under an encoded-word name, JPEG bytes
// with no text, and Shift_JIS text under a name containing '|'. The names attribute joins names
// with " | " and shows a '|' inside a name as '｜', so SplitAttachmentNames returns the three
// names. The texts attribute names only files that gave text, so photo.jpg is absent from it.
TEST_F(AttachmentDocument, FilesGiveTheirTextsAfterTheBodyAndTheirNamesAsAttributes) {
  const std::string withFiles = MessageWithFiles(
      "=?UTF-8?B?6KaL56mN?=", {{"=?UTF-8?B?6K2w5LqL6YyyLmRvY3g=?=", kDocxType, Fixture("minutes.docx")},
                               {"photo.jpg", "image/jpeg", "\xFF\xD8\xFF\xE0"},
                               {"a|b.txt", "text/plain; charset=Shift_JIS", "\x83\x81\x83\x82"}});
  const std::string plain = "Subject: plain\r\nContent-Type: text/plain\r\n\r\nno files here\r\n";
  const std::vector<std::pair<std::string, std::string>> messages = {{"Inbox\\1", withFiles}, {"Inbox\\2", plain}};
  const std::vector<StoredDocument> read = Store(DocumentFormat::kDecodedWithFiles, messages);
  const std::vector<StoredDocument> before = Store(DocumentFormat::kDecoded, messages);

  const StoredDocument& document = read[0];
  EXPECT_EQ(document.attributes.at(kAttachmentsAttribute), "議事録.docx | photo.jpg | a｜b.txt");
  EXPECT_EQ(document.attributes.at(kAttachmentTextsAttribute), "議事録.docx | a｜b.txt");
  // The texts are the body first, then each file's text in file order; the Word text is expected
  // to start with its first two lines joined by a space.
  ASSERT_EQ(document.texts.size(), 3u);
  EXPECT_EQ(document.texts[0], "資料です");
  EXPECT_EQ(document.texts[1].rfind("企画会議 議事録 日時", 0), 0u) << document.texts[1];
  EXPECT_EQ(document.texts[2], "メモ");
  EXPECT_EQ(document.hiddenTexts, before[0].hiddenTexts) << "the names are hidden texts as before";
  EXPECT_EQ(SplitAttachmentNames(document.attributes.at(kAttachmentsAttribute)),
            (std::vector<std::string>{"議事録.docx", "photo.jpg", "a｜b.txt"}));

  // Without files a message gives the same document either way, attribute for attribute and text for text.
  EXPECT_EQ(read[1].attributes, before[1].attributes);
  EXPECT_EQ(read[1].texts, before[1].texts);
  EXPECT_EQ(read[1].hiddenTexts, before[1].hiddenTexts);
  // kDecoded stores no names attribute and only the body text, which is what the files setting
  // changes for a message with files.
  EXPECT_EQ(before[0].attributes.count(kAttachmentsAttribute), 0u);
  EXPECT_EQ(before[0].texts, std::vector<std::string>{"資料です"});
}

// Four messages go through one database in turn: with a file, with text parts only, with a file
// named by a header field, and plain. Each step's outcome depends on what the step before stored,
// and changing the setting stores again only the two messages with files.
TEST_F(AttachmentDocument, TurningFilesOnOrOffStoresAgainOnlyTheMessagesWithFiles) {
  using Outcome = CMessageIndexer::Outcome;
  const std::string withFile =
      MessageWithFiles("x", {{"estimate.xlsx", "application/octet-stream", Fixture("estimate.xlsx")}});
  const std::string textParts =
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\none\r\n"
      "--b\r\nContent-Type: text/html\r\n\r\n<p>two</p>\r\n--b--\r\n";
  const std::string detached = "Content-Type: text/plain\r\nX-Edmax-Attachment-File: a.pdf\r\n\r\nbody";
  const std::string plain = "Subject: p\r\n\r\nbody";
  CEstraierDb db;
  ASSERT_TRUE(db.Open(index.c_str()));
  CMessageIndexer off(db, true, DocumentFormat::kDecoded);
  CMessageIndexer on(db, true, DocumentFormat::kDecodedWithFiles);
  // From here on, index names this lambda and hides the fixture's index path, which opened db just
  // above.
  auto index = [&](CMessageIndexer& indexer, const char* path, const std::string& raw) {
    return indexer.Index(path, raw, [] { return nullptr; });
  };
  struct Step {
    const char* what;
    CMessageIndexer& indexer;
    Outcome file, parts, taken, plain;
  };
  // The rows run in order. Turning files off stores the same two messages again that turning them
  // on did, and the second row with files on finds nothing to change.
  const Step steps[] = {
      {"first index without files", off, Outcome::kStored, Outcome::kStored, Outcome::kStored, Outcome::kStored},
      {"files turned on", on, Outcome::kStored, Outcome::kUnchanged, Outcome::kStored, Outcome::kUnchanged},
      {"again with files", on, Outcome::kUnchanged, Outcome::kUnchanged, Outcome::kUnchanged, Outcome::kUnchanged},
      {"files turned off", off, Outcome::kStored, Outcome::kUnchanged, Outcome::kStored, Outcome::kUnchanged},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(index(step.indexer, "F\\file", withFile), step.file);
    EXPECT_EQ(index(step.indexer, "F\\parts", textParts), step.parts);
    EXPECT_EQ(index(step.indexer, "F\\taken", detached), step.taken);
    EXPECT_EQ(index(step.indexer, "F\\plain", plain), step.plain);
  }
  // With files on, a message with files gets a stamp starting "mime1+attachments1:", while a plain
  // message has the same stamp under either indexer; that is why it stays kUnchanged.
  EXPECT_EQ(on.Stamp(withFile).rfind("mime1+attachments1:", 0), 0u);
  EXPECT_EQ(on.Stamp(plain), off.Stamp(plain));
}

// The Word document is cut to its first 3000 bytes so it cannot be read. The message is still
// stored, with its body text and the file's name but without the texts attribute, and the log line
// puts the message path before the note.
TEST_F(AttachmentDocument, ABadFileIsLoggedWithTheMessageAndTheMessageIsStoredWithoutItsText) {
  const fs::path log = fs::path(dir) / "Corvidex.log";
  ASSERT_TRUE(StartDiagnosticLog(log.string().c_str()));
  const std::string docx = Fixture("minutes.docx");
  const std::string raw = MessageWithFiles("s", {{"broken.docx", kDocxType, docx.substr(0, 3000)}});
  const std::vector<StoredDocument> documents = Store(DocumentFormat::kDecodedWithFiles, {{"Inbox\\bad", raw}});
  EXPECT_EQ(documents[0].texts, std::vector<std::string>{"資料です"});
  EXPECT_EQ(documents[0].attributes.at(kAttachmentsAttribute), "broken.docx");
  EXPECT_EQ(documents[0].attributes.count(kAttachmentTextsAttribute), 0u);
  // The log is read only after Store has returned, so the indexing that writes the note has
  // finished.
  std::ifstream in(log);
  const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(logged.find("Inbox\\bad: attachment \"broken.docx\": "), std::string::npos) << logged;
}

}  // namespace
