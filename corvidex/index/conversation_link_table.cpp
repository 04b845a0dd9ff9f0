/*
 * Keeps an index folder's link table as two files: a journal, which each writer's Append extends
 * put by put, and a sorted table whose fences follow the records so that CLinkTableReader can find
 * a hash by reading a few blocks. CommitLinkJournal reads and sorts the journal. WriteMerged then
 * streams the old table and those records in one pass through CTableWriter into a file beside the
 * table, which takes the table's place only once it is complete. WriteLinkTable does the same from
 * given records alone. ReadTableHeader and ReadJournal check every file before its contents are
 * used, and all numbers are little-endian, encoded and decoded byte by byte.
 */
#include "index/conversation_link_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "index/index_files.h"

#if defined(_WIN32)
#include "text/code_page.h"
#endif

namespace {

constexpr char kTableMagic[8] = {'C', 'V', 'D', 'X', 'L', 'N', 'K', '1'};
constexpr char kJournalMagic[8] = {'C', 'V', 'D', 'X', 'J', 'R', 'N', '1'};
// The header holds magic, record count and stride as 8 + 4 + 4 bytes, and a record holds hash,
// document and kind as 8 + 4 + 4 bytes.
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kRecordBytes = 16;
// At 16 bytes a record, one pass buffers 1 MiB.
constexpr std::size_t kRecordsAPass = 1u << 16;  // records read or written at a time while the table is merged

using File = LinkFile;

// On Windows the path is read in the system code page, and the mode, plain ASCII, is widened char
// by char for _wfopen. A failed open yields an empty File.
File OpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return File(_wfopen(WideFromSystemCodePage(path).c_str(), wideMode.c_str()));
#else
  return File(std::fopen(path.c_str(), mode));
#endif
}

// Byte i holds bits 8i to 8i+7 on every host, so Put32 of 513 writes 01 02 00 00, and Get32 reads
// those bytes back as 513.
void Put32(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}
void Put64(unsigned char* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}
std::uint32_t Get32(const unsigned char* in) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}
std::uint64_t Get64(const unsigned char* in) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

// The hash goes at offset 0, the document at 8 and the kind at 12, the order in which Decode reads
// them.
void Encode(const LinkRecord& record, unsigned char* out) {
  Put64(out, record.hash);
  Put32(out + 8, record.document);
  Put32(out + 12, static_cast<std::uint32_t>(record.kind));
}

// False for a kind no writer writes (a damaged or foreign file).
bool Decode(const unsigned char* in, LinkRecord& record) {
  record.hash = Get64(in);
  record.document = Get32(in + 8);
  const std::uint32_t kind = Get32(in + 12);
  record.kind = static_cast<LinkKind>(kind);
  // The record is filled in even when the kind is out of range, so a caller must stop on false.
  return kind >= 1 && kind <= 3;
}

// This is the one order of both files: by hash, then kind, then document. Find's journal search
// relies on hash coming first.
bool Before(const LinkRecord& a, const LinkRecord& b) {
  if (a.hash != b.hash) return a.hash < b.hash;
  if (a.kind != b.kind) return a.kind < b.kind;
  return a.document < b.document;
}

// std::unique uses the defaulted operator==, which compares the same three fields, so after the
// sort repeats are neighbours and one of each is kept.
void SortUnique(std::vector<LinkRecord>& records) {
  std::sort(records.begin(), records.end(), Before);
  records.erase(std::unique(records.begin(), records.end()), records.end());
}

// On success the file is back at its start, so the next read begins at byte 0.
long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

// Rounds up to one fence per started block: 0 records give 0 fences, 256 give 1 and 257 give 2.
std::uint32_t FenceCount(std::uint32_t records) { return (records + kLinkTableStride - 1) / kLinkTableStride; }

// The table's record count when its header and size agree; nothing otherwise. Leaves the file after the header.
std::optional<std::uint32_t> ReadTableHeader(std::FILE* file) {
  const long size = FileSize(file);
  unsigned char header[kHeaderBytes];
  if (size < static_cast<long>(kHeaderBytes) || std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes) return {};
  // A file with another stride would have its fences elsewhere, so it is refused.
  if (std::memcmp(header, kTableMagic, 8) != 0 || Get32(header + 12) != kLinkTableStride) return {};
  const std::uint32_t records = Get32(header + 8);
  if (records > kMaxLinkTableRecords) return {};
  // The size must match to the byte: 257 records need 16 + 257 * 16 + 2 * 8 = 4144 bytes. The
  // count was bounded first, and the sum is taken in unsigned long long so that it cannot wrap.
  const unsigned long long expected = kHeaderBytes + static_cast<unsigned long long>(records) * kRecordBytes +
                                      static_cast<unsigned long long>(FenceCount(records)) * 8;
  if (static_cast<unsigned long long>(size) != expected) return {};
  return records;
}

// The journal's records, sorted; nothing when it is there but unreadable, damaged or past limit. A missing journal
// holds nothing.
std::optional<std::vector<LinkRecord>> ReadJournal(const std::string& folder, std::uint32_t limit) {
  const File file = OpenFile(LinkJournalPath(folder), "rb");
  if (!file) return std::vector<LinkRecord>{};
  const long size = FileSize(file.get());
  if (size < 0) return {};
  if (size < 8) return std::vector<LinkRecord>{};  // made, and its writer killed before the header was out
  const std::size_t count = (static_cast<std::size_t>(size) - 8) / kRecordBytes;  // a part record at the end: ignored
  // The count is bounded before anything is allocated, so a huge journal fails here and is never
  // read.
  if (count > limit) return {};
  std::vector<unsigned char> bytes(8 + count * kRecordBytes);
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
  if (std::memcmp(bytes.data(), kJournalMagic, 8) != 0) return {};
  std::vector<LinkRecord> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    // One record of an unknown kind rejects the whole journal, and nothing is merged from part of
    // it.
    if (!Decode(bytes.data() + 8 + i * kRecordBytes, records[i])) return {};
  }
  // Sorted so that Find can use equal_range on it and WriteMerged can merge it; records repeated
  // by a writer collapse here.
  SortUnique(records);
  return records;
}

// Writes a table of the records of the sound table at `old` (if any) merged with `fresh` (sorted, unique) to path.
class CTableWriter {
 public:
  // The header starts as zeros and is filled in only by Finish, so a file cut short never begins
  // with the table's magic.
  explicit CTableWriter(const std::string& path) : m_file(OpenFile(path, "wb")) {
    unsigned char header[kHeaderBytes] = {};
    m_ok = m_file && std::fwrite(header, 1, kHeaderBytes, m_file.get()) == kHeaderBytes;
  }

  void Add(const LinkRecord& record) {
    // Only neighbours are compared, so input must arrive in Before order. WriteMerged sends a
    // fresh record equal to an old one twice, and this check keeps one copy.
    if (m_count > 0 && m_last == record) return;
    // Records 0, 256, 512 and so on each start a block, and their hashes become the fences.
    if (m_count % kLinkTableStride == 0) m_fences.push_back(record.hash);
    m_buffer.resize(m_buffer.size() + kRecordBytes);
    Encode(record, m_buffer.data() + m_buffer.size() - kRecordBytes);
    m_last = record;
    ++m_count;
    if (m_buffer.size() >= kRecordsAPass * kRecordBytes) Drain();
  }

  bool Finish() {
    Drain();
    // A reader would refuse a table past the limit, so none is finished; m_file is then closed by
    // its deleter.
    if (!m_ok || m_count > kMaxLinkTableRecords) return false;
    std::vector<unsigned char> fences(m_fences.size() * 8);
    for (std::size_t i = 0; i < m_fences.size(); ++i) Put64(fences.data() + i * 8, m_fences[i]);
    unsigned char header[kHeaderBytes];
    std::memcpy(header, kTableMagic, 8);
    Put32(header + 8, static_cast<std::uint32_t>(m_count));
    Put32(header + 12, kLinkTableStride);
    std::FILE* file = m_file.get();
    // The fences follow the last record, then the file is rewound to overwrite the zero header.
    // The flush makes a write error show up before fclose.
    m_ok = std::fwrite(fences.data(), 1, fences.size(), file) == fences.size() && std::fseek(file, 0, SEEK_SET) == 0 &&
           std::fwrite(header, 1, kHeaderBytes, file) == kHeaderBytes && std::fflush(file) == 0;
    // The file is closed whatever happened, so the caller can remove or rename it; a failing
    // fclose also fails the write.
    return std::fclose(m_file.release()) == 0 && m_ok;
  }

 private:
  // Once a write fails, m_ok stays false and later buffers are discarded, so Finish reports the
  // failure.
  void Drain() {
    if (m_ok && !m_buffer.empty())
      m_ok = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file.get()) == m_buffer.size();
    m_buffer.clear();
  }

  File m_file;
  bool m_ok = false;
  std::uint64_t m_count = 0;
  LinkRecord m_last;
  std::vector<std::uint64_t> m_fences;
  std::vector<unsigned char> m_buffer;
};

// Streams the sound table in folder (none: nothing) merged with fresh into a new table and puts it in place.
bool WriteMerged(const std::string& folder, const std::vector<LinkRecord>& fresh, bool withOld) {
  const std::string path = LinkTablePath(folder);
  // The new table is built beside the old one and moved over it only when complete.
  const std::string made = path + ".new";
  CTableWriter writer(made);
  auto next = fresh.begin();
  if (withOld) {
    const File old = OpenFile(path, "rb");
    // A missing or unsound old table gives no count, so the loop does not run and only fresh is
    // written.
    const std::optional<std::uint32_t> records = old ? ReadTableHeader(old.get()) : std::nullopt;
    std::vector<unsigned char> bytes;
    for (std::uint32_t done = 0; records && done < *records;) {
      // 70000 old records are read as 65536 and then 4464.
      const std::uint32_t count = std::min<std::uint32_t>(*records - done, kRecordsAPass);
      bytes.resize(static_cast<std::size_t>(count) * kRecordBytes);
      bool read = std::fread(bytes.data(), 1, bytes.size(), old.get()) == bytes.size();
      for (std::uint32_t i = 0; read && i < count; ++i) {
        LinkRecord record;
        read = Decode(bytes.data() + static_cast<std::size_t>(i) * kRecordBytes, record);
        if (!read) break;
        // Fresh records strictly before this old one go first. A fresh record equal to it comes
        // right after it, and Add drops that copy.
        for (; next != fresh.end() && Before(*next, record); ++next) writer.Add(*next);
        writer.Add(record);
      }
      if (!read) {
        // Finish closes the new file so that it can be removed, and the table in place is left
        // untouched.
        writer.Finish();
        RemoveFile(made);
        return false;
      }
      done += count;
    }
  }
  // These are the fresh records after the last old one, or all of them when no old table was read.
  for (; next != fresh.end(); ++next) writer.Add(*next);
  if (!writer.Finish() || !ReplaceFileWith(made, path)) {
    RemoveFile(made);
    return false;
  }
  return true;
}

}  // namespace

std::uint64_t LinkHashOf(std::string_view value) {
  // Each byte is taken as unsigned, so bytes above 0x7F hash alike on every platform. An empty
  // value hashes to the starting constant.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : value) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

#if defined(_WIN32)
constexpr const char* kSeparator = "\\";
#else
constexpr const char* kSeparator = "/";
#endif

std::string LinkTablePath(const std::string& folder) { return folder + kSeparator + "cvdx-links"; }
std::string LinkJournalPath(const std::string& folder) { return folder + kSeparator + "cvdx-links.journal"; }

bool CLinkJournal::Append(const std::vector<LinkRecord>& records) {
  // Failure is sticky: after one failed write nothing more is appended, so a later put never lands
  // while an earlier one is missing.
  if (m_failed) return false;
  // An empty put neither opens nor creates the journal.
  if (records.empty()) return true;
  std::vector<unsigned char> bytes;
  if (!m_file) {
    m_file = OpenFile(LinkJournalPath(m_folder), "ab");
    // The seek puts the position at the end so that ftell gives the file's size. `!(m_failed =
    // true)` records the failure and returns false.
    if (!m_file || std::fseek(m_file.get(), 0, SEEK_END) != 0) return !(m_failed = true);
    // Only an empty journal gets the magic; one left by an earlier writer already has it and is
    // simply extended.
    if (std::ftell(m_file.get()) == 0) bytes.assign(kJournalMagic, kJournalMagic + 8);
  }
  for (const LinkRecord& record : records) {
    bytes.resize(bytes.size() + kRecordBytes);
    Encode(record, bytes.data() + bytes.size() - kRecordBytes);
  }
  // Magic and records go out in one write and are flushed at once, so a killed writer leaves them
  // on disk.
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size() || std::fflush(m_file.get()) != 0) {
    return !(m_failed = true);
  }
  m_appended += records.size();
  return true;
}

bool CommitLinkJournal(const std::string& folder) {
  // Without a journal there is nothing to commit.
  if (!FileExists(LinkJournalPath(folder))) return true;
  const std::optional<std::vector<LinkRecord>> journal = ReadJournal(folder, kMaxLinkTableRecords);
  if (!journal) return false;
  // A table that is not sound is never merged into (its records would be lost): the next writer counts it anew.
  if (!journal->empty() && (!LinkTableIsSound(folder) || !WriteMerged(folder, *journal, true))) return false;
  // This is also reached with an empty journal, which is removed without touching the table.
  return RemoveFile(LinkJournalPath(folder));
}

bool WriteLinkTable(const std::string& folder, std::vector<LinkRecord> records) {
  // Sorted because CTableWriter only drops neighbouring repeats.
  SortUnique(records);
  // The journal is removed only once the new table is in place; if the write fails, the journal
  // stays.
  return WriteMerged(folder, records, false) && RemoveFile(LinkJournalPath(folder));
}

bool LinkTableIsSound(const std::string& folder) {
  const File file = OpenFile(LinkTablePath(folder), "rb");
  return file && ReadTableHeader(file.get()).has_value();
}

void LinkFileCloser::operator()(std::FILE* file) const {
  // A null handle is skipped, so an empty LinkFile is destroyed without a call.
  if (file) std::fclose(file);
}

std::optional<CLinkTableReader> CLinkTableReader::Load(const std::string& folder) {
  CLinkTableReader reader;
  reader.m_path = LinkTablePath(folder);
  File file = OpenFile(reader.m_path, "rb");
  if (!file) return {};
  const std::optional<std::uint32_t> records = ReadTableHeader(file.get());
  if (!records) return {};
  reader.m_records = *records;
  const std::uint32_t fences = FenceCount(*records);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(fences) * 8);
  // The fences start right after the last record, 16 + records * 16 bytes into the file.
  if (std::fseek(file.get(), static_cast<long>(kHeaderBytes + static_cast<std::size_t>(*records) * kRecordBytes),
                 SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return {};
  }
  reader.m_fences.resize(fences);
  for (std::uint32_t i = 0; i < fences; ++i) {
    reader.m_fences[i] = Get64(bytes.data() + static_cast<std::size_t>(i) * 8);
    // Fences out of order would send a lookup through the whole table: such a file is not the table.
    if (i > 0 && reader.m_fences[i] < reader.m_fences[i - 1]) return {};
  }
  // The journal is held whole in m_journal, hence its lower limit.
  std::optional<std::vector<LinkRecord>> journal = ReadJournal(folder, kMaxLinkJournalRecords);
  if (!journal) return {};
  reader.m_journal = std::move(*journal);
  // The file stays open for every later ReadBlock, and each read seeks first, so all lookups share
  // its position.
  reader.m_file = std::move(file);
  return reader;
}

bool CLinkTableReader::ReadBlock(std::uint32_t first, std::uint32_t count, std::vector<LinkRecord>& out) const {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * kRecordBytes);
  // Record `first` begins at byte 16 + first * 16.
  const long offset = static_cast<long>(kHeaderBytes + static_cast<std::size_t>(first) * kRecordBytes);
  if (std::fseek(m_file.get(), offset, SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size()) {
    return false;
  }
  out.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!Decode(bytes.data() + static_cast<std::size_t>(i) * kRecordBytes, out[i])) return false;
  }
  return true;
}

bool CLinkTableReader::Find(std::string_view value, std::vector<LinkRecord>& found) const {
  found.clear();
  const std::uint64_t hash = LinkHashOf(value);
  // The first block whose first record is not below the hash; its run of the hash may begin in the block before.
  const std::size_t firstAtOrAbove =
      static_cast<std::size_t>(std::lower_bound(m_fences.begin(), m_fences.end(), hash) - m_fences.begin());
  std::vector<LinkRecord> block;
  // With fences 10, 20, 20, 30 and hash 20, lower_bound gives 1, so reading starts at block 0,
  // whose tail may hold 20s. Blocks 1 and 2 follow, and block 3, which starts at 30, is never
  // read.
  const std::size_t start = firstAtOrAbove > 0 ? firstAtOrAbove - 1 : 0;
  // Only blocks that begin at or below the hash can hold it: a run of one value is read to its end and no further.
  for (std::size_t b = start; b < m_fences.size() && (b == start || m_fences[b] <= hash); ++b) {
    const std::uint32_t first = static_cast<std::uint32_t>(b * kLinkTableStride);
    // The last block may be short: with 300 records, block 1 starts at 256 and holds 44.
    if (!ReadBlock(first, std::min(kLinkTableStride, m_records - first), block)) return false;
    for (const LinkRecord& record : block) {
      if (record.hash == hash) found.push_back(record);
    }
    // A block that ends above the hash holds the end of its run. With no fences (an empty table)
    // the loop never runs and only the journal is searched.
    if (block.back().hash > hash) break;
  }
  // The journal is sorted by hash first, so comparing hashes alone finds its whole run, and the
  // key's other fields do not matter.
  const auto [from, to] = std::equal_range(m_journal.begin(), m_journal.end(), LinkRecord{hash, 0, LinkKind::kId},
                                           [](const LinkRecord& a, const LinkRecord& b) { return a.hash < b.hash; });
  found.insert(found.end(), from, to);
  // A journal that a killed writer left may repeat records of the table.
  std::sort(found.begin(), found.end(), Before);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return true;
}
