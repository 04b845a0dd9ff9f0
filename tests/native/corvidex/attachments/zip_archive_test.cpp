// The ZIP archive reader: what it extracts, how it refuses broken archives, and where its limits stop a hostile one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mail/attachments/zip_archive.h"
#include "zip_builder.h"

namespace {

const std::string kText = "見積金額は12,800円です。見積金額は12,800円です。見積金額は12,800円です。";

// Extracts every entry; the first failure, or nullopt.
std::optional<ReadFailure> ExtractAll(std::string_view bytes, const ZipLimits& limits = {}) {
  // Open refusing the whole archive and Extract refusing one entry both end as the same optional,
  // so each case checks a single ReadFailure.
  ReadResult<CZipArchive> archive = CZipArchive::Open(bytes, limits);
  if (!archive.ok()) return archive.failure();
  // Entries are extracted in directory order and the first failure stops the rest.
  for (const ZipEntry& entry : archive.value().Entries()) {
    ReadResult<std::string> data = archive.value().Extract(entry);
    if (!data.ok()) return data.failure();
  }
  return std::nullopt;
}

TEST(ZipArchive, ExtractsStoredAndDeflatedEntriesFoundRegardlessOfCase) {
  // Word/Document.xml and word/document.xml differ only in case; the lookup below gives the first
  // of them, the one holding kText, even over the later entry that matches exactly. "empty" is
  // deflated (method 8) and must extract to nothing.
  const std::string bytes = MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text", 0},
                                     {"Word/Document.xml", kText},
                                     {"word/document.xml", "a later entry of the same name"},
                                     {"empty", "", 8}});
  ReadResult<CZipArchive> archive = CZipArchive::Open(bytes);
  ASSERT_TRUE(archive.ok()) << archive.failure().message;
  // All four entries are listed, including both that share a name ignoring case.
  ASSERT_EQ(archive.value().Entries().size(), 4u);
  for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
           {"MIMETYPE", "application/vnd.oasis.opendocument.text"}, {"word/document.xml", kText}, {"empty", ""}}) {
    // "MIMETYPE" finds the entry written as "mimetype".
    const ZipEntry* entry = archive.value().Find(name);
    ASSERT_NE(entry, nullptr) << name;
    ReadResult<std::string> extracted = archive.value().Extract(*entry);
    ASSERT_TRUE(extracted.ok()) << name << ": " << extracted.failure().message;
    EXPECT_EQ(extracted.value(), data) << name;
  }
  EXPECT_EQ(archive.value().Find("word/styles.xml"), nullptr);
}

struct BrokenCase {
  const char* what;
  std::function<std::string()> bytes;
  ReadFailureKind kind;
  std::string message;  // a part of the failure's message
};

// Overwrites with.size() bytes at offset at, keeping the length, so only the fields written over
// change.
std::string Patched(std::string bytes, std::size_t at, std::string_view with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

std::string OneEntry() { return MakeZip({{"word/document.xml", kText}}); }

TEST(ZipArchive, RefusesBrokenArchivesWithAReason) {
  const std::string good = OneEntry();
  // A raw deflate stream of kText, cut in half below to build an entry whose data ends early.
  const std::string compressed = Deflated(kText);
  const std::vector<BrokenCase> cases = {
      {"empty input", [] { return std::string(); }, ReadFailureKind::kMalformed, "too short"},
      {"no archive", [] { return std::string(100, 'x'); }, ReadFailureKind::kMalformed, "no end of central directory"},
      {"end record cut off", [&] { return good.substr(0, good.size() - 5); }, ReadFailureKind::kMalformed,
       "no end of central directory"},
      {"directory beyond the end record",
       [&] { return Patched(good, good.size() - 6, std::string("\xFF\xFF\x00\x00", 4)); }, ReadFailureKind::kMalformed,
       "no end of central directory"},
      {"directory entry without its signature", [&] { return Patched(good, good.size() - 22 - 63, "XX"); },
       ReadFailureKind::kMalformed, "central directory entry 0 out of place"},
      {"local header overwritten", [&] { return Patched(good, 0, "XXXX"); }, ReadFailureKind::kMalformed,
       "local header out of place"},
      {"CRC that does not match",
       [] {
         // Fields after the data are the method, the flags, whether the data is already
         // compressed, the CRC to record and the size to record; here 1234 is recorded as the CRC.
         return MakeZip({{"a.xml", kText, 8, 0, false, 1234}});
       },
       ReadFailureKind::kMalformed, "CRC-32 mismatch"},
      {"size that does not match",
       [] {
         // Stored (method 0) with a recorded size of 3, which kText's size is not.
         return MakeZip({{"a.xml", kText, 0, 0, false, {}, 3}});
       },
       ReadFailureKind::kMalformed, "size differs"},
      {"deflate data cut short",
       [&] {
         // Half of a deflate stream, passed as already compressed, ends before its final block.
         return MakeZip({{"a.xml", compressed.substr(0, compressed.size() / 2), 8, 0, true}});
       },
       ReadFailureKind::kMalformed, "deflate data cut short"},
      {"no deflate data",
       [] {
         // Bytes passed as already compressed that form no deflate stream are refused as corrupt
         // rather than cut short.
         return MakeZip({{"a.xml", std::string(40, '\xFF'), 8, 0, true}});
       },
       ReadFailureKind::kMalformed, "corrupt deflate data"},
      {"encrypted entry",
       [] {
         // Flags of 1 mark the entry encrypted, refused as kUnsupported rather than as malformed.
         return MakeZip({{"a.xml", kText, 8, 1}});
       },
       ReadFailureKind::kUnsupported, "encrypted"},
      {"bzip2 entry",
       [] {
         // Method 12 is one the reader does not extract; the message names the number.
         return MakeZip({{"a.xml", kText, 12}});
       },
       ReadFailureKind::kUnsupported, "compression method 12"},
      {"archive on two disks", [&] { return Patched(good, good.size() - 18, std::string("\x01\x00", 2)); },
       ReadFailureKind::kUnsupported, "multi-disk"},
  };
  // Each case's bytes are built only when its turn comes, by calling its function.
  for (const BrokenCase& c : cases) {
    const std::optional<ReadFailure> failure = ExtractAll(c.bytes());
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(failure->kind, c.kind) << c.what << ": " << failure->message;
    EXPECT_NE(failure->message.find(c.message), std::string::npos) << c.what << ": " << failure->message;
  }
}

struct LimitCase {
  const char* what;
  std::function<std::string()> bytes;
  ZipLimits limits;
  std::string message;
};

// Starts from the default ZipLimits and changes only what change sets, so each case tests one
// limit with the others at their defaults.
ZipLimits With(std::function<void(ZipLimits&)> change) {
  ZipLimits limits;
  change(limits);
  return limits;
}

TEST(ZipArchive, StopsAtItsLimits) {
  // Zeros expand about a thousand times: an entry of them is a ZIP bomb in small.
  const std::string zeros(16u << 20, '\0');
  // 16 MiB of zeros, deflated, expands far beyond the 200-times ratio the default limits allow.
  const std::string bomb = MakeZip({{"word/document.xml", zeros}});
  // The same entry recording a size of 100 bytes: the ratio is caught from what inflates, not only
  // from the recorded size.
  const std::string lyingBomb = MakeZip({{"word/document.xml", zeros, 8, 0, false, {}, 100}});
  // A maxArchiveBytes of 100 is below the size of OneEntry(), so the whole archive is refused.
  const std::vector<LimitCase> cases = {
      {"archive too large", [] { return OneEntry(); }, With([](ZipLimits& l) { l.maxArchiveBytes = 100; }),
       "archive larger than 100 bytes"},
      {"too many entries",
       [] {
         // Three entries against a maxEntries of 2.
         return MakeZip({{"a", "1"}, {"b", "2"}, {"c", "3"}});
       },
       With([](ZipLimits& l) { l.maxEntries = 2; }), "more than 2 entries"},
      {"ZIP bomb that says its size", [&] { return bomb; }, ZipLimits{}, "expands more than 200 times"},
      {"ZIP bomb that hides its size", [&] { return lyingBomb; }, ZipLimits{}, "expands more than 200 times"},
      {"entry too large",
       [] {
         // An entry of 2000 bytes against a maxEntryBytes of 1000.
         return MakeZip({{"a", std::string(2000, 'a')}});
       },
       With([](ZipLimits& l) { l.maxEntryBytes = 1000; }), "entry a larger than 1000 bytes"},
      {"archive expanding too much in all",
       [] {
         // Each 600-byte entry is allowed alone, but together they reach 1200, past a
         // maxTotalBytes of 1000, so the failure names b, the entry that crosses it.
         return MakeZip({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}});
       },
       With([](ZipLimits& l) { l.maxTotalBytes = 1000; }), "entry b: archive expands to more than 1000 bytes"},
  };
  for (const LimitCase& c : cases) {
    const std::optional<ReadFailure> failure = ExtractAll(c.bytes(), c.limits);
    ASSERT_TRUE(failure) << c.what;
    // Every limit is reported as kLimit, apart from malformed or unsupported input.
    EXPECT_EQ(failure->kind, ReadFailureKind::kLimit) << c.what << ": " << failure->message;
    EXPECT_NE(failure->message.find(c.message), std::string::npos) << c.what << ": " << failure->message;
  }
}

// maxExtractions counts each Extract call, including repeats of the same entry, so a part listed
// again and again cannot be inflated without end. With 3, three extractions succeed and the fourth
// is refused.
TEST(ZipArchive, CountsExtractionsOfThePartsListedAgainAndAgain) {
  const std::string bytes = OneEntry();
  ReadResult<CZipArchive> archive = CZipArchive::Open(bytes, With([](ZipLimits& l) { l.maxExtractions = 3; }));
  ASSERT_TRUE(archive.ok());
  // OneEntry() has a single entry, so front() is it.
  const ZipEntry& entry = archive.value().Entries().front();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(archive.value().Extract(entry).ok());
  ReadResult<std::string> fourth = archive.value().Extract(entry);
  ASSERT_FALSE(fourth.ok());
  EXPECT_EQ(fourth.failure().kind, ReadFailureKind::kLimit);
}

}  // namespace
