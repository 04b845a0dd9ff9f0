// Conversations found in an index made with conversations on, by the real full-text library where the build has it
// (the stand-in's otherwise): one store of the messy mail that real conversations are made of, and for a hit in each
// of them the whole conversation as its lines (depth, and the files of a message or the id of a placeholder).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "conversation.h"
#include "conversation_sizes.h"
#include "index/estraier_db.h"
#include "index/index_path.h"
#include "index/index_reader.h"
#include "index/link_table_of_index.h"
#include "index/message_indexer.h"
#include "index/recent_index.h"
#include "library_by_path.h"

namespace {
namespace fs = std::filesystem;
using corvidex_search::Conversation;
using corvidex_search::DatabasePair;
using corvidex_search::FindConversation;
using corvidex_search::HitDatabase;
using corvidex_search::SearchHit;
using library_by_path::kPathLoader;
using library_by_path::libraryPath;

struct Message {
  std::string path;  // folder\file
  std::string date;
  std::string links;    // Message-ID, In-Reply-To and References fields, as written
  bool recent = false;  // stored by the quiet updates in the recent-mail database
};

std::string Raw(const Message& message) {
  return "From: someone@example.jp\r\nSubject: test\r\nDate: " + message.date + "\r\n" + message.links +
         "Content-Type: text/plain\r\n\r\nbody\r\n";
}

std::string Day(int day) { return "Mon, " + std::to_string(day) + " Apr 2024 10:00:00 +0900"; }

// Each conversation of the store is named by its first letter; messages are "<folder>\<letter><n>".
const std::vector<Message> kStore = {
    // In-Reply-To alone, with a comment, and in the old form.
    {"inbox\\a1", Day(1), "Message-ID: <a1@example.jp>\r\n"},
    {"inbox\\a2", Day(2), "Message-ID: <a2@example.jp>\r\nIn-Reply-To: <a1@example.jp> (your message of Monday)\r\n"},
    {"sent\\a3", Day(3),
     "Message-ID: <a3@example.jp>\r\nIn-Reply-To: Your message of \"Mon, 2 Apr 2024 <x@y>\" <a2@example.jp>\r\n"},
    // References alone, folded over lines.
    {"inbox\\b1", Day(1), "Message-ID: <b1@example.jp>\r\n"},
    {"inbox\\b2", Day(2), "Message-ID: <b2@example.jp>\r\nReferences: <b1@example.jp>\r\n"},
    {"inbox\\b3", Day(3), "Message-ID: <b3@example.jp>\r\nReferences: <b1@example.jp>\r\n <b2@example.jp>\r\n"},
    // Linked only through an id in the middle of one list, of a message that the index does not hold.
    {"list\\c1", Day(5),
     "Message-ID: <c5@example.jp>\r\nReferences: <c0@example.jp> <c1@example.jp>\r\n"
     "\t<c2@example.jp> <c3@example.jp> <c4@example.jp>\r\n"},
    {"inbox\\c2", Day(4), "Message-ID: <c9@example.jp>\r\nIn-Reply-To: <c2@example.jp>\r\n"},
    // One message in two folders (a list copy beside the inbox copy), and an answer to it.
    {"inbox\\d1", Day(1), "Message-ID: <d1@example.jp>\r\n"},
    {"list\\d1", Day(1), "Message-ID: <d1@example.jp>\r\n"},
    {"sent\\d2", Day(2), "Message-ID: <d2@example.jp>\r\nIn-Reply-To: <d1@example.jp>\r\n"},
    // Two messages that name each other.
    {"inbox\\e1", Day(1), "Message-ID: <e1@example.jp>\r\nIn-Reply-To: <e2@example.jp>\r\n"},
    {"inbox\\e2", Day(2), "Message-ID: <e2@example.jp>\r\nIn-Reply-To: <e1@example.jp>\r\n"},
    // Ids of unusual characters; a quoted local part with a blank; a message without an id of its own.
    {"inbox\\f1", Day(1), "Message-ID: <a+b=c/d%e@[192.0.2.1]>\r\n"},
    {"inbox\\f2", Day(2), "Message-ID: <\"john doe\"@example.jp>\r\nIn-Reply-To: <a+b=c/d%e@[192.0.2.1]>\r\n"},
    {"inbox\\f3", Day(3), "In-Reply-To: <\"john doe\"@example.jp>\r\n"},
    // The same subject without a link: two conversations.
    {"inbox\\g1", Day(1), "Message-ID: <g1@example.jp>\r\n"},
    {"inbox\\h1", Day(2), "Message-ID: <h1@example.jp>\r\n"},
    // Part of a conversation in the recent-mail database.
    {"inbox\\k1", Day(1), "Message-ID: <k1@example.jp>\r\n"},
    {"inbox\\k2", Day(2), "Message-ID: <k2@example.jp>\r\nReferences: <k1@example.jp>\r\n", true},
};

class Conversations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    libraryPath = fs::exists(MAILINDEX_REAL_LIBRARY) ? MAILINDEX_REAL_LIBRARY : MAILINDEX_BIN_DIR "/libestraier.so";
    std::cout << "full-text library: " << libraryPath << "\n";
    char pattern[] = "/tmp/corvidex-conversations-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    s_dir = pattern;
    // The same store twice: its links in the library's attribute indexes, and in the index's link table.
    for (const char* folder : {"/index", "/table", "/recent"}) {
      const bool recent = folder == std::string("/recent");
      CEstraierDb db(kPathLoader);
      ASSERT_TRUE(db.IsLoaded()) << libraryPath;
      db.KeepConversationLinks(true, folder == std::string("/table") ? CEstraierDb::LinkStore::kLinkTable
                                                                     : CEstraierDb::LinkStore::kAttributeIndexes);
      ASSERT_TRUE(db.Open((s_dir + folder).c_str()));
      CMessageIndexer indexer(db, false, DocumentFormat::kDecoded);
      for (const Message& message : kStore) {
        if (message.recent != recent) continue;
        ASSERT_EQ(indexer.Index(message.path.c_str(), Raw(message), [] { return nullptr; }),
                  CMessageIndexer::Outcome::kStored);
      }
    }
  }
  static void TearDownTestSuite() { fs::remove_all(s_dir); }

  // The lines of the conversation of the message at path: "<depth>:<files>" or "<depth>:[<id>]" for a placeholder.
  // indexFolder: the index's folder below the test's ("/index" or "/table"), with its link table where it keeps one.
  static std::vector<std::string> LinesOf(const std::string& path, const std::string& database = "/index",
                                          const std::string& indexFolder = "/index",
                                          const std::string& recentFolder = "/recent") {
    CEstraierDb library(kPathLoader);
    CIndexReader index(library.Api(), (s_dir + indexFolder).c_str());
    CIndexReader recent(library.Api(), (s_dir + recentFolder).c_str());
    const std::optional<CLinkTableReader> table = LinkTableOfIndex(library.Api(), index.Get(), s_dir + indexFolder);
    EXPECT_EQ(table.has_value(), indexFolder != "/index" && indexFolder != "/unwritable");
    DatabasePair pair{index.Get(), recent.Get(), table ? &*table : nullptr};
    SearchHit hit;
    hit.database = database == "/recent" ? HitDatabase::kRecent : HitDatabase::kIndex;
    hit.id = library.Api().est_db_uri_to_id(pair.Of(hit.database), ("cvdx:" + path).c_str());
    const std::optional<Conversation> conversation = FindConversation(library.Api(), pair, hit);
    EXPECT_TRUE(conversation);
    std::vector<std::string> lines;
    if (!conversation) return lines;
    EXPECT_FALSE(conversation->madeWithoutLinks);
    for (const auto& line : conversation->lines) {
      std::string text = std::to_string(line.depth) + ":";
      if (line.IsPlaceholder()) text += "[" + line.id + "]";
      for (const SearchHit& copy : line.copies) text += (text.back() == ':' ? "" : "+") + copy.uri.substr(5);
      lines.push_back(text);
    }
    return lines;
  }

  static inline std::string s_dir;
};

TEST_F(Conversations, EveryLinkOfRealMailIsFoundFromAnyOfItsMessages) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"inbox\\a1", "sent\\a3"}, {"0:inbox\\a1", "1:inbox\\a2", "2:sent\\a3"}},
      {{"inbox\\b3"}, {"0:inbox\\b1", "1:inbox\\b2", "2:inbox\\b3"}},
      {{"list\\c1", "inbox\\c2"},
       {"0:[<c0@example.jp>]", "1:[<c1@example.jp>]", "2:[<c2@example.jp>]", "3:inbox\\c2", "3:[<c3@example.jp>]",
        "4:[<c4@example.jp>]", "5:list\\c1"}},
      {{"list\\d1", "sent\\d2"}, {"0:inbox\\d1+list\\d1", "1:sent\\d2"}},
      {{"inbox\\e2"}, {"0:inbox\\e1", "1:inbox\\e2"}},
      {{"inbox\\f3"}, {"0:inbox\\f1", "1:inbox\\f2", "2:inbox\\f3"}},
      {{"inbox\\g1"}, {"0:inbox\\g1"}},
  };
  for (const char* folder : {"/index", "/table"}) {
    for (const auto& [starts, lines] : cases) {
      for (const std::string& start : starts) {
        SCOPED_TRACE(folder + (" " + start));
        EXPECT_EQ(LinesOf(start, "/index", folder), lines);
      }
    }
  }
}

TEST_F(Conversations, TheRecentMailDatabaseIsPartOfEveryConversation) {
  const std::vector<std::string> lines = {"0:inbox\\k1", "1:inbox\\k2"};
  for (const char* folder : {"/index", "/table"}) {
    EXPECT_EQ(LinesOf("inbox\\k1", "/index", folder), lines);
    EXPECT_EQ(LinesOf("inbox\\k2", "/recent", folder), lines);
  }
}

// An index that kept its links in attribute indexes (or none) gets its table counted from its documents at the
// first open that keeps one; merges of the recent mail and puts are filed in it, and a record that outlived its
// document leads nowhere.
TEST_F(Conversations, TheLinkTableIsCountedFromAnIndexAndKeptByPutsAndMerges) {
  const std::string index = s_dir + "/counted";
  auto store = [&](const std::string& folder, CEstraierDb::LinkStore where, std::vector<Message> messages) {
    CEstraierDb db(kPathLoader);
    db.KeepConversationLinks(true, where);
    ASSERT_TRUE(db.Open(folder.c_str()));
    CMessageIndexer indexer(db, false, DocumentFormat::kDecoded);
    for (const Message& message : messages) {
      ASSERT_EQ(indexer.Index(message.path.c_str(), Raw(message), [] { return nullptr; }),
                CMessageIndexer::Outcome::kStored);
    }
  };
  store(index, CEstraierDb::LinkStore::kAttributeIndexes, {kStore[0], kStore[1], kStore[3]});
  EXPECT_FALSE(fs::exists(LinkTablePath(index)));
  store(RecentIndexPath(index), CEstraierDb::LinkStore::kAttributeIndexes, {kStore[4], kStore[5]});
  {
    CEstraierDb db(kPathLoader);
    db.KeepConversationLinks(true, CEstraierDb::LinkStore::kLinkTable);
    ASSERT_TRUE(db.Open(index.c_str()));
    ASSERT_TRUE(db.FilesLinksInTable());
    CMessageIndexer indexer(db, false, DocumentFormat::kDecoded);
    ASSERT_EQ(indexer.Index(kStore[2].path.c_str(), Raw(kStore[2]), [] { return nullptr; }),
              CMessageIndexer::Outcome::kStored);
    const RecentMergeOutcome merge = MergeRecentIndex(db, index);
    ASSERT_TRUE(merge.ok);
    EXPECT_EQ(merge.documents, 2);
    ASSERT_TRUE(db.Close());
    ASSERT_TRUE(DiscardRecentIndex(kPathLoader, index));
  }
  EXPECT_FALSE(fs::exists(LinkJournalPath(index)));
  const std::vector<std::string> a = {"0:inbox\\a1", "1:inbox\\a2", "2:sent\\a3"};
  const std::vector<std::string> b = {"0:inbox\\b1", "1:inbox\\b2", "2:inbox\\b3"};
  EXPECT_EQ(LinesOf("inbox\\a1", "/index", "/counted", "/none"), a);
  EXPECT_EQ(LinesOf("inbox\\b3", "/index", "/counted", "/none"), b);
  {
    CEstraierDb db(kPathLoader);
    db.KeepConversationLinks(true, CEstraierDb::LinkStore::kLinkTable);
    ASSERT_TRUE(db.Open(index.c_str()));
    db.RemoveMessage("inbox\\a2");
  }
  EXPECT_EQ(LinesOf("sent\\a3", "/index", "/counted", "/none"),
            (std::vector<std::string>{"0:[<a2@example.jp>]", "1:sent\\a3"}));
}

// A table that cannot be written is not trusted: the writer files the links in attribute indexes instead, and the
// database stops saying that it keeps a table.
TEST_F(Conversations, AnIndexWhoseTableCannotBeWrittenUsesAttributeIndexes) {
  const std::string index = s_dir + "/unwritable";
  for (const bool first : {true, false}) {
    CEstraierDb db(kPathLoader);
    db.KeepConversationLinks(true, CEstraierDb::LinkStore::kLinkTable);
    ASSERT_TRUE(db.Open(index.c_str()));
    EXPECT_EQ(db.FilesLinksInTable(), first);
    CMessageIndexer indexer(db, false, DocumentFormat::kDecoded);
    const Message& message = kStore[first ? 0 : 1];
    ASSERT_EQ(indexer.Index(message.path.c_str(), Raw(message), [] { return nullptr; }),
              CMessageIndexer::Outcome::kStored);
    ASSERT_TRUE(db.Close());
    if (first) {  // a folder where the table should be: no table file can take its place
      fs::remove(LinkTablePath(index));
      fs::create_directory(LinkTablePath(index));
    }
  }
  EXPECT_EQ(LinesOf("inbox\\a2", "/index", "/unwritable", "/none"),
            (std::vector<std::string>{"0:inbox\\a1", "1:inbox\\a2"}));
}

TEST_F(Conversations, TheHitListCountsMessagesUpToItsCapAndSkipsDocumentsWithoutLinks) {
  CEstraierDb library(kPathLoader);
  CIndexReader index(library.Api(), (s_dir + "/index").c_str());
  CIndexReader recent(library.Api(), (s_dir + "/recent").c_str());
  const DatabasePair pair{index.Get(), recent.Get()};
  // A document stored without the links: no size, and no search for one.
  const std::string plainPath = s_dir + "/plain";
  {
    CEstraierDb plain(kPathLoader);
    ASSERT_TRUE(plain.Open(plainPath.c_str()));
    CMessageIndexer indexer(plain, false, DocumentFormat::kDecoded);
    ASSERT_EQ(indexer.Index("inbox\\p1", Raw(kStore[0]), [] { return nullptr; }), CMessageIndexer::Outcome::kStored);
  }
  CIndexReader plain(library.Api(), plainPath.c_str());
  auto hitOf = [&](const DatabasePair& databases, const std::string& path) {
    corvidex_search::RankedHit ranked;
    ranked.hit.id = library.Api().est_db_uri_to_id(databases.index, ("cvdx:" + path).c_str());
    return ranked;
  };
  // c2's conversation holds two messages beside five placeholders; a1's three; d1's one message in two folders.
  const std::vector<corvidex_search::RankedHit> hits = {hitOf(pair, "inbox\\c2"), hitOf(pair, "inbox\\a1"),
                                                        hitOf(pair, "inbox\\d1"), hitOf(pair, "inbox\\g1")};
  const auto sizes = corvidex_search::ConversationSizesOf(library.Api(), pair, hits);
  ASSERT_EQ(sizes.size(), 4u);
  std::vector<std::string> shown;
  for (const auto& size : sizes) {
    shown.push_back(size ? std::to_string(size->messages) + (size->more ? "+" : "") : "-");
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "3", "2", "1"}));
  const auto capped = corvidex_search::ConversationSizesOf(library.Api(), pair, {hits[1]}, {2, 10});
  ASSERT_TRUE(capped[0]);
  EXPECT_EQ(capped[0]->messages, 2);
  EXPECT_TRUE(capped[0]->more);
  const DatabasePair withoutLinks{plain.Get(), nullptr};
  EXPECT_FALSE(
      corvidex_search::ConversationSizesOf(library.Api(), withoutLinks, {hitOf(withoutLinks, "inbox\\p1")})[0]);
}

}  // namespace
