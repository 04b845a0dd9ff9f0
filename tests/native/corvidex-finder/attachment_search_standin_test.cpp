// What the search programs make of documents that name their attached files (Corvidex.conf's attachments=text),
// against the stand-in full-text library: has:attachment and filename: in a database of such documents and in
// one made without them, the names on each hit, and the snippet of an attached file's text with the file's name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../library_by_path.h"
#include "index/message_document.h"
#include "index_search.h"
#include "query_language.h"
#include "hit_snippet.h"

namespace {
namespace fs = std::filesystem;
using corvidex_search::SearchIndex;
using corvidex_search::UnderstandQuery;

using library_by_path::kPathLoader;
using library_by_path::libraryPath;

struct Document {
  const char* uri;
  const char* contentType;
  std::vector<const char*> texts;  // the message's own, then those of attachmentTexts
  const char* attachments;         // kAttachmentsAttribute; null: none
  const char* attachmentTexts;     // kAttachmentTextsAttribute; null: none
};

// As the plug-in stores them with files read: a spreadsheet sent as mail programs send files, an image in
// multipart/related, a message whose file the mail client took out, and one without files.
const Document kNamedDocuments[] = {
    {"cvdx:m:1",
     "multipart/mixed; boundary=b",
     {"見積書を送ります", "見積書 品名 単価 税込 12,800円"},
     "見積書.xlsx | photo.jpg",
     "見積書.xlsx"},
    {"cvdx:m:2", "multipart/related; boundary=r", {"ロゴを変えました"}, "(image/png)", nullptr},
    {"cvdx:m:3", "text/plain", {"提案書は別に保存しました"}, "C:\\attach\\提案書.pptx", nullptr},
    {"cvdx:m:4", "multipart/alternative; boundary=a", {"予定の件 12,800円"}, nullptr, nullptr},
    {"cvdx:m:5",
     "multipart/mixed; boundary=b",
     {"議事録", "企画会議 議事録 決定事項 新製品"},
     "議事録.docx",
     "議事録.docx"},
};
// As stored before files were read: the same messages, by Content-Type only.
const Document kUnnamedDocuments[] = {
    {"cvdx:m:1", "multipart/mixed; boundary=b", {"見積書を送ります"}, nullptr, nullptr},
    {"cvdx:m:2", "multipart/related; boundary=r", {"ロゴを変えました"}, nullptr, nullptr},
    {"cvdx:m:4", "multipart/alternative; boundary=a", {"予定の件"}, nullptr, nullptr},
};

class AttachmentSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryPath = std::string(MAILINDEX_BIN_DIR) + "/libestraier.so";
    if (!fs::exists(libraryPath)) GTEST_SKIP() << "stand-in library not built: " << libraryPath;
    char pattern[] = "/tmp/corvidex-files-search-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    api.LoadLibraries(kPathLoader);
    ASSERT_TRUE(api.Bind());
  }
  void TearDown() override {
    int ec = 0;
    if (db) api.est_db_close(db, &ec);
    if (!dir.empty()) fs::remove_all(dir);
  }
  template <std::size_t N>
  void Store(const Document (&documents)[N]) {
    int ec = 0;
    db = api.est_db_open((dir + "/index").c_str(), ESTDBWRITER | ESTDBCREAT, &ec);
    ASSERT_NE(db, nullptr) << ec;
    for (const Document& document : documents) {
      ESTDOC* doc = api.est_doc_new();
      api.est_doc_add_attr(doc, "@uri", document.uri);
      api.est_doc_add_attr(doc, "@content-type", document.contentType);
      if (document.attachments) api.est_doc_add_attr(doc, kAttachmentsAttribute, document.attachments);
      if (document.attachmentTexts) api.est_doc_add_attr(doc, kAttachmentTextsAttribute, document.attachmentTexts);
      for (const char* text : document.texts) api.est_doc_add_text(doc, text);
      ASSERT_TRUE(api.est_db_put_doc(db, doc, ESTPDCLEAN));
      api.est_doc_delete(doc);
    }
  }
  // The URIs of the hits of query, in URI order.
  std::vector<std::string> Found(const std::string& query) {
    corvidex_search::SearchQuery searched = UnderstandQuery(query, {}).query;
    searched.maxHits = 100;
    const auto hits = SearchIndex(api, db, searched);
    EXPECT_TRUE(hits.has_value());
    std::vector<std::string> uris;
    for (const auto& hit : hits.value_or(std::vector<corvidex_search::SearchHit>{})) uris.push_back(hit.uri);
    std::sort(uris.begin(), uris.end());
    return uris;
  }

  std::string dir;
  CEstraierApi api;
  ESTDB* db = nullptr;
};

using Uris = std::vector<std::string>;

TEST_F(AttachmentSearch, DocumentsThatNameTheirFilesAreFoundByTheNamesAndEveryKindOfFile) {
  Store(kNamedDocuments);
  EXPECT_EQ(Found("has:attachment"), (Uris{"cvdx:m:1", "cvdx:m:2", "cvdx:m:3", "cvdx:m:5"}));
  EXPECT_EQ(Found("-has:添付"), (Uris{"cvdx:m:4"}));
  EXPECT_EQ(Found("12,800円 has:attachment"), (Uris{"cvdx:m:1"}));
  EXPECT_EQ(Found("filename:見積"), (Uris{"cvdx:m:1"}));
  EXPECT_EQ(Found("file:.PPTX"), (Uris{"cvdx:m:3"}));
  EXPECT_EQ(Found("-filename:xlsx has:attachment"), (Uris{"cvdx:m:2", "cvdx:m:3", "cvdx:m:5"}));
  corvidex_search::SearchQuery first = UnderstandQuery("filename:見積書", {}).query;
  first.maxHits = 10;
  const auto hits = SearchIndex(api, db, first);
  ASSERT_TRUE(hits && hits->size() == 1u);
  EXPECT_EQ(hits->front().attachments, "見積書.xlsx | photo.jpg");
}

TEST_F(AttachmentSearch, DocumentsMadeWithoutTheNamesAreFoundByTheirContentType) {
  Store(kUnnamedDocuments);
  EXPECT_EQ(Found("has:attachment"), (Uris{"cvdx:m:1"}));
  EXPECT_EQ(Found("-has:attachment"), (Uris{"cvdx:m:2", "cvdx:m:4"}));
  EXPECT_EQ(Found("filename:見積"), Uris{});
}

TEST_F(AttachmentSearch, TheSnippetOfAFilesTextNamesTheFile) {
  Store(kNamedDocuments);
  struct Case {
    const char* uri;
    std::vector<std::string> words;
    const char* attachment;  // the snippet is from; empty: the message's own text
    const char* holds;       // the snippet holds it
  };
  const Case cases[] = {
      {"cvdx:m:1", {"単価"}, "見積書.xlsx", "単価"},
      {"cvdx:m:1", {"見積書"}, "", "送ります"},  // in both: the message's own text first
      {"cvdx:m:5", {"新製品"}, "議事録.docx", "新製品"},
      {"cvdx:m:4", {"予定"}, "", "予定"},  // a document without files' texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri + std::string(" ") + c.words[0]);
    const int id = api.est_db_uri_to_id(db, c.uri);
    const auto snippet = corvidex_search::MakeSourcedHitSnippet(api, db, id, c.words);
    ASSERT_TRUE(snippet.has_value());
    EXPECT_EQ(snippet->attachment, c.attachment);
    EXPECT_NE(snippet->snippet.find(c.holds), std::string::npos) << snippet->snippet;
  }
}

}  // namespace
