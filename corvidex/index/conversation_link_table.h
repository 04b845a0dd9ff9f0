// The index's link table: which documents hold, answer or begin with a message id, kept in two files of the index's
// folder instead of the library's attribute indexes.
//
// An attribute index is a B+ tree that every put updates; message ids come in no order, so once the tree outgrows
// its cache each put rewrites a compressed leaf somewhere in it, and a job with conversations on stored 8 to 15 %
// slower. The table is written the other way round: each put appends 16 bytes to a journal, and the writer's close
// sorts the journal into the table in one pass. Readers find a value with one small read.
//
// Files (little-endian):
//   cvdx-links          "CVDXLNK1", u32 records, u32 stride; the records sorted by (hash, kind, document) without
//                       repeats; then the hash of every stride-th record (the fences), read first by a reader.
//   cvdx-links.journal  "CVDXJRN1", then records in the order they were put; a part record at its end is ignored
//                       (a writer killed while it wrote).
// A record is u64 hash (FNV-1a of the attribute's value as stored), u32 document id, u32 kind.
//
// A record may outlive its document (removed, or lost with a killed writer's unflushed puts) and two values may share
// a hash: a reader checks each document it reads against the value it looked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The database's meta data that says its writers file links in the table (set when the table is made; removed when a
// writer falls back to attribute indexes). Readers use the table only where it is set.
inline constexpr const char* kLinkTableMetaName = "cvdx-links";
inline constexpr const char* kLinkTableMetaValue = "table";

enum class LinkKind : std::uint32_t { kId = 1, kParent = 2, kRoot = 3 };

struct LinkRecord {
  std::uint64_t hash = 0;
  std::uint32_t document = 0;
  LinkKind kind = LinkKind::kId;

  friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

// The table's files are read and written through the C library's streams (one owner each).
struct LinkFileCloser {
  void operator()(std::FILE* file) const;
};
using LinkFile = std::unique_ptr<std::FILE, LinkFileCloser>;

// The hash that a value is filed under.
std::uint64_t LinkHashOf(std::string_view value);

// The files of the table of the index in folder (system code page).
std::string LinkTablePath(const std::string& folder);
std::string LinkJournalPath(const std::string& folder);

// Limits of what a reader takes from the files, which anyone may have written: past them the table is not used (the
// reader searches the library instead). The table holds about three records a message.
inline constexpr std::uint32_t kMaxLinkTableRecords = 64u << 20;   // 1 GiB of records
inline constexpr std::uint32_t kMaxLinkJournalRecords = 4u << 20;  // 64 MiB, read whole
inline constexpr std::uint32_t kLinkTableStride = 256;             // records between fences: a 4 KiB read a lookup

// Appends a writer's records to the journal, made when missing. Each Append reaches the file at once, so that a
// writer killed after a put leaves the put's records behind.
class CLinkJournal {
 public:
  explicit CLinkJournal(std::string folder) : m_folder(std::move(folder)) {}
  // False once a write failed (the records of that put and after are not filed).
  bool Append(const std::vector<LinkRecord>& records);
  bool Failed() const { return m_failed; }
  std::uint64_t Appended() const { return m_appended; }
  // Closes the file (before the journal is committed).
  void Close() { m_file.reset(); }

 private:
  std::string m_folder;
  LinkFile m_file;  // opened at the first Append
  bool m_failed = false;
  std::uint64_t m_appended = 0;
};

// Sorts the journal into the table (a new table file put in the old one's place) and removes the journal; the table
// holds no document more than once under a value. False when a file could not be written or put in place: the
// journal then stays for the next writer, and readers still read it.
bool CommitLinkJournal(const std::string& folder);
// Writes the table anew from records in any order (the census of an index's documents); removes the journal.
bool WriteLinkTable(const std::string& folder, std::vector<LinkRecord> records);
// True when the table file is there and its header and size agree.
bool LinkTableIsSound(const std::string& folder);

// Looks values up in the table and the journal of a folder. Load fails (nothing) when the table is missing or not
// sound, or a file is past the limits above.
class CLinkTableReader {
 public:
  static std::optional<CLinkTableReader> Load(const std::string& folder);
  CLinkTableReader(CLinkTableReader&&) = default;
  CLinkTableReader& operator=(CLinkTableReader&&) = default;

  // The records filed under value's hash, every kind, each once. False when the table could not be read.
  bool Find(std::string_view value, std::vector<LinkRecord>& found) const;
  std::uint32_t Records() const { return m_records; }

 private:
  CLinkTableReader() = default;
  bool ReadBlock(std::uint32_t first, std::uint32_t count, std::vector<LinkRecord>& out) const;

  std::string m_path;
  std::uint32_t m_records = 0;
  std::vector<std::uint64_t> m_fences;
  std::vector<LinkRecord> m_journal;  // sorted
  LinkFile m_file;
};
