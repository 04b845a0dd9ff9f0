// The link table's files: what a writer's journal becomes once committed, what a reader finds in the table and the
// journal together, and which damaged or foreign files a reader refuses instead of trusting.
#include "index/conversation_link_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

class LinkTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvidex-link-table-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::vector<std::uint32_t> DocumentsOf(const std::string& value, LinkKind kind) const {
    const std::optional<CLinkTableReader> reader = CLinkTableReader::Load(m_dir);
    EXPECT_TRUE(reader);
    std::vector<std::uint32_t> documents;
    std::vector<LinkRecord> found;
    if (!reader || !reader->Find(value, found)) return documents;
    for (const LinkRecord& record : found) {
      if (record.kind == kind) documents.push_back(record.document);
    }
    std::sort(documents.begin(), documents.end());
    return documents;
  }

  static LinkRecord Record(const std::string& value, std::uint32_t document, LinkKind kind = LinkKind::kId) {
    return {LinkHashOf(value), document, kind};
  }

  void Truncate(const std::string& path, std::uintmax_t bytes) const { fs::resize_file(path, bytes); }

  std::string m_dir;
};

TEST_F(LinkTable, CommittedJournalsMergeIntoTheTableWithoutRepeats) {
  // Enough values that runs of one value cross the table's fences (every 256th record).
  std::vector<LinkRecord> census;
  for (std::uint32_t i = 0; i < 3000; ++i) census.push_back(Record("<m" + std::to_string(i % 700) + "@x>", i + 1));
  ASSERT_TRUE(WriteLinkTable(m_dir, census));
  CLinkJournal journal(m_dir);
  ASSERT_TRUE(journal.Append({Record("<m5@x>", 9000), Record("<m5@x>", 9001, LinkKind::kParent)}));
  ASSERT_TRUE(journal.Append({Record("<new@x>", 9002, LinkKind::kRoot), Record("<m5@x>", 6)}));  // 6: a repeat
  journal.Close();
  // Before the commit a reader finds the journal's records beside the table's.
  EXPECT_EQ(DocumentsOf("<m5@x>", LinkKind::kId), (std::vector<std::uint32_t>{6, 706, 1406, 2106, 2806, 9000}));
  ASSERT_TRUE(CommitLinkJournal(m_dir));
  EXPECT_FALSE(fs::exists(LinkJournalPath(m_dir)));
  EXPECT_EQ(DocumentsOf("<m5@x>", LinkKind::kId), (std::vector<std::uint32_t>{6, 706, 1406, 2106, 2806, 9000}));
  EXPECT_EQ(DocumentsOf("<m5@x>", LinkKind::kParent), (std::vector<std::uint32_t>{9001}));
  EXPECT_EQ(DocumentsOf("<new@x>", LinkKind::kRoot), (std::vector<std::uint32_t>{9002}));
  EXPECT_EQ(DocumentsOf("<m699@x>", LinkKind::kId), (std::vector<std::uint32_t>{700, 1400, 2100, 2800}));
  EXPECT_TRUE(DocumentsOf("<absent@x>", LinkKind::kId).empty());
  EXPECT_EQ(CLinkTableReader::Load(m_dir)->Records(), 3003u);
}

TEST_F(LinkTable, AKilledWritersPartRecordIsIgnoredAndItsWholeRecordsKept) {
  ASSERT_TRUE(WriteLinkTable(m_dir, {}));
  {
    CLinkJournal journal(m_dir);
    ASSERT_TRUE(journal.Append({Record("<a@x>", 1), Record("<b@x>", 2)}));
  }
  Truncate(LinkJournalPath(m_dir), 8 + 16 + 9);
  EXPECT_EQ(DocumentsOf("<a@x>", LinkKind::kId), (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(DocumentsOf("<b@x>", LinkKind::kId).empty());
  // The next writer appends after the part record's whole neighbours are committed.
  ASSERT_TRUE(CommitLinkJournal(m_dir));
  EXPECT_EQ(DocumentsOf("<a@x>", LinkKind::kId), (std::vector<std::uint32_t>{1}));
}

TEST_F(LinkTable, DamagedOrForeignFilesAreRefusedNotTrusted) {
  const std::vector<LinkRecord> records = {Record("<a@x>", 1), Record("<b@x>", 2)};
  const std::string table = LinkTablePath(m_dir);
  auto rewrite = [&](std::size_t offset, const std::string& bytes) {
    ASSERT_TRUE(WriteLinkTable(m_dir, records));
    std::fstream file(table, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  EXPECT_FALSE(CLinkTableReader::Load(m_dir));  // no table at all
  ASSERT_TRUE(WriteLinkTable(m_dir, records));
  EXPECT_TRUE(LinkTableIsSound(m_dir));
  Truncate(table, fs::file_size(table) - 1);
  EXPECT_FALSE(LinkTableIsSound(m_dir));
  EXPECT_FALSE(CLinkTableReader::Load(m_dir));
  rewrite(0, "NOTLINKS");
  EXPECT_FALSE(CLinkTableReader::Load(m_dir));
  rewrite(8, std::string("\xff\xff\xff\xff", 4));  // a count past the limit, and not the file's size
  EXPECT_FALSE(CLinkTableReader::Load(m_dir));
  rewrite(16 + 12, std::string("\x09\0\0\0", 4));  // a kind that no writer writes
  std::vector<LinkRecord> found;
  const std::optional<CLinkTableReader> reader = CLinkTableReader::Load(m_dir);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->Find("<a@x>", found));  // both records are in the one block read
  // Fences out of order (a lookup would read the whole table) make no table either.
  std::vector<LinkRecord> many;
  for (std::uint32_t i = 0; i < 600; ++i) many.push_back(Record("<m" + std::to_string(i) + "@x>", i + 1));
  ASSERT_TRUE(WriteLinkTable(m_dir, many));
  ASSERT_TRUE(CLinkTableReader::Load(m_dir));
  {
    std::fstream file(table, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(16 + 600 * 16 + 8);  // the second fence, now below the first
    file.write(std::string(8, '\0').data(), 8);
  }
  EXPECT_FALSE(CLinkTableReader::Load(m_dir));
  // A journal of another kind of file makes the table unreadable until a writer counts it anew; it is never merged.
  ASSERT_TRUE(WriteLinkTable(m_dir, records));
  std::ofstream(LinkJournalPath(m_dir), std::ios::binary) << "something else entirely, long enough";
  EXPECT_FALSE(CLinkTableReader::Load(m_dir));
  EXPECT_FALSE(CommitLinkJournal(m_dir));
  // Nor is a journal merged into a table that is not sound: the records it holds would be lost with it.
  fs::remove(LinkJournalPath(m_dir));
  {
    CLinkJournal journal(m_dir);
    ASSERT_TRUE(journal.Append({Record("<c@x>", 3)}));
  }
  Truncate(table, 20);
  EXPECT_FALSE(CommitLinkJournal(m_dir));
  EXPECT_TRUE(fs::exists(LinkJournalPath(m_dir)));
}

}  // namespace
