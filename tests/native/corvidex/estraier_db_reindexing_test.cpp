// Indexing again through the message indexer against the stand-in library: which messages are stored again, which
// are skipped as unchanged by their source stamp, and a first index that stores without looking up.
#include <gtest/gtest.h>

#include <string>

#include "estraier_db_fixture.h"
#include "index/estraier_db.h"
#include "index/md5.h"
#include "index/message_indexer.h"
#include "stored_documents.h"

namespace {
using namespace stored_documents;
using estraier_db_fixture::EstraierDb;

TEST_F(EstraierDb, ReindexingSkipsOnlyDocumentsMadeFromTheSameTextInTheSameWay) {
  using Outcome = CMessageIndexer::Outcome;
  const std::string first = "Subject: first\r\n\r\none", second = "Subject: second\r\n\r\ntwo";
  int textsMade = 0;
  auto index = [&](CMessageIndexer& indexer, const char* path, const std::string& text) {
    return indexer.Index(path, text, [&] {
      ++textsMade;
      return text.c_str();
    });
  };
  CEstraierDb db;
  ASSERT_TRUE(db.Open(this->index.c_str()));
  CMessageIndexer everyTime(db, false, DocumentFormat::kRaw);
  CMessageIndexer plain(db, true, DocumentFormat::kRaw);
  CMessageIndexer decoded(db, true, DocumentFormat::kDecoded);

  // Documents stored before skipping was on carry no stamp: each is put again once.
  EXPECT_EQ(index(everyTime, "Inbox\\old", first), Outcome::kStored);
  EXPECT_EQ(db.StoredSourceStamp("Inbox\\old"), "");
  EXPECT_EQ(index(plain, "Inbox\\old", first), Outcome::kStored);
  EXPECT_EQ(db.StoredSourceStamp("Inbox\\old"), "plain1:" + Md5Hex(first));

  struct Step {
    const char* name;
    CMessageIndexer& indexer;
    const char* path;
    std::string text;
    Outcome outcome;
    int textsMade;  // UTF-8 texts asked for: none when the message is neither parsed nor put, none when decoded
  };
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
  const int before = db.GetDocNum();
  db.Close();

  Reader reader(this->index);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(reader.DocNum(), 1);
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\b"), -1) << "a message that makes no document leaves none behind";
  EXPECT_EQ(reader.IdOf("cvdx:Inbox\\old"), -1);
  const StoredDocument a = reader.Get(reader.IdOf("cvdx:Inbox\\a"));
  EXPECT_EQ(a.attributes.at("@title"), "second");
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
  first.AssumeNoneStored();
  EXPECT_EQ(first.Index("Inbox\\1", text, [&] { return text.c_str(); }), Outcome::kStored);
  EXPECT_EQ(first.Index("Inbox\\2", "Subject: no body", [] { return "Subject: no body"; }), Outcome::kRemoved);
  EXPECT_EQ(db.StoredSourceStamp("Inbox\\1"), "plain1:" + Md5Hex(text));
  CMessageIndexer later(db, true, DocumentFormat::kRaw);
  EXPECT_EQ(later.Index("Inbox\\1", text, [&] { return text.c_str(); }), Outcome::kUnchanged);
  EXPECT_EQ(db.GetDocNum(), 1);
}
}  // namespace
