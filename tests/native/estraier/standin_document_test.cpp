// The stand-in library's documents: the digest of their texts, and a draft that reads back into the same document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exports.h"
#include "scratch_folder.h"
#include "standin_test_support.h"

namespace {

using namespace standin_test;

// The MD5 of the text and a line feed (no text: of nothing), across the lengths where MD5 pads into a second block.
TEST(EstraierStandinDocument, DigestIsTheMd5OfTheTexts) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
               {"abc", "0bee89b07a248e27c83fc3d5951213c1"},
               {std::string(54, 'a'), "3730e8179e6c91f207e1b584223fb50e"},
               {std::string(55, 'a'), "f8b79ac8d8f1537a68fcc05f7e34be90"},
               {std::string(63, 'a'), "18771d92fec7fc9374ef7c5a3e2ab50f"},
               {"日本語のテキスト", "3dac798b60596cb5f3a34df1f6f2898e"}};
  ScratchFolder scratch("digest");
  DbPtr db = Open(scratch.path() + "/index");
  ASSERT_TRUE(db);
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(db.get(), "cvdx:" + c.text, c.text));
    EXPECT_EQ(Attribute(db.get(), est_db_uri_to_id(db.get(), ("cvdx:" + c.text).c_str()), "@digest"), c.digest);
  }
}

TEST(EstraierStandinDocument, DraftReadsBackIntoTheSameDocument) {
  DocPtr doc(est_doc_new());
  est_doc_add_attr(doc.get(), "@uri", "cvdx:x");
  est_doc_add_attr(doc.get(), "@title", "件名");
  est_doc_add_text(doc.get(), "first");
  est_doc_add_text(doc.get(), "second");
  est_doc_add_hidden_text(doc.get(), "hidden");
  char* draft = est_doc_dump_draft(doc.get());
  DocPtr copy(est_doc_new_from_draft(draft));
  char* again = est_doc_dump_draft(copy.get());
  EXPECT_STREQ(again, draft);
  std::free(draft);
  std::free(again);
}

}  // namespace
