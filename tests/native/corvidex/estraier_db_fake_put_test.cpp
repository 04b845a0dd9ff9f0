// The index database object against the fake library: how a put the library refuses is told from a failed
// database, and the order of calls of a put with the document deleted when the library fails or throws.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "estraier_db_fake.h"
#include "index/estraier_db.h"

namespace {
using namespace estraier_db_fake;

// A put the library refuses: the database's state tells a refused document from a failed database.
TEST_F(EstraierDbFake, RefusedPutIsARefusalOrAFailure) {
  struct Case {
    int error;
    int fatal;
    CEstraierDb::PutResult result;
  };
  using Put = CEstraierDb::PutResult;
  const Case cases[] = {
      {1, 0, Put::kRefused}, {0, 0, Put::kRefused}, {6, 0, Put::kRefused},   {1, 1, Put::kFailed},
      {5, 0, Put::kFailed},  {4, 0, Put::kFailed},  {9999, 0, Put::kFailed}, {3, 0, Put::kFailed},
  };
  CEstraierDb db(kFakeLoader);
  ASSERT_TRUE(db.Open("index"));
  EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), Put::kStored);
  fake.putResult = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " " + std::to_string(c.fatal));
    fake.dbError = c.error;
    fake.dbFatal = c.fatal;
    EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), c.result);
    EXPECT_EQ(db.IsFatal(), c.fatal != 0);
  }
}

TEST_F(EstraierDbFake, PutMessageCallOrderAndRefusals) {
  CEstraierDb db(kFakeLoader);
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();
  EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\nDate: d\r\nX-Other: o\r\n\r\nbody"),
            CEstraierDb::PutResult::kStored);
  EXPECT_EQ(fake.calls,
            (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_add_attr @type", "est_doc_add_attr @size",
                   "est_doc_add_attr @cdate", "est_doc_add_attr @mdate", "est_doc_add_attr @title",
                   "est_doc_add_hidden_text", "est_doc_add_text", "est_db_put_doc 1", "est_doc_delete"}));

  // No document from the library: nothing else is called and the result is false.
  fake.calls.clear();
  fake.docNewFails = true;
  EXPECT_EQ(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new"}));

  // An exception on the way out still deletes the document.
  fake.calls.clear();
  fake.docNewFails = false;
  fake.addAttrThrows = true;
  EXPECT_THROW(db.PutMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), std::runtime_error);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_delete"}));
}

TEST_F(EstraierDbFake, PutDecodedMessageCallOrderAndRefusals) {
  CEstraierDb db(kFakeLoader);
  ASSERT_TRUE(db.Open("index"));
  fake.calls.clear();
  const char kMultipart[] =
      "Subject: s\r\nDate: d\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
      "--b\r\nContent-Type: application/pdf; name=a.pdf\r\n\r\n%PDF\r\n--b--\r\n";
  EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", kMultipart), CEstraierDb::PutResult::kStored);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_add_attr @type",
                               "est_doc_add_attr @size", "est_doc_add_attr @content-type", "est_doc_add_attr @cdate",
                               "est_doc_add_attr @mdate", "est_doc_add_attr @title", "est_doc_add_hidden_text",
                               "est_doc_add_text", "est_doc_add_hidden_text", "est_db_put_doc 1", "est_doc_delete"}));

  // Without a body no document is asked for.
  fake.calls.clear();
  EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\n"), CEstraierDb::PutResult::kSkipped);
  EXPECT_TRUE(fake.calls.empty());

  fake.docNewFails = true;
  EXPECT_EQ(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), CEstraierDb::PutResult::kSkipped);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new"}));

  // An exception on the way out still deletes the document.
  fake.calls.clear();
  fake.docNewFails = false;
  fake.addAttrThrows = true;
  EXPECT_THROW(db.PutDecodedMessage("Inbox\\1", "Subject: s\r\n\r\nbody"), std::runtime_error);
  EXPECT_EQ(fake.calls, (Calls{"est_doc_new", "est_doc_add_attr @uri", "est_doc_delete"}));
}
}  // namespace
