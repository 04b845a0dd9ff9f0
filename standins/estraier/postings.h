// Posting lists: which documents hold an index word. A writer gathers them for the documents it puts and writes
// them out as one postings record of the log (record_log.h) at each flush of index words, or sooner once many have
// gathered. A record covers the ids from its first to its last one: a live document in that range lacks every word
// whose list does not name it. Its payload, little-endian:
//   first id, last id, number of words (32-bit each)
//   per word, ascending by hash: the hash (64-bit), the index of its first id in the list of ids, its id count
//   (32-bit each)
//   the list of ids (32-bit each, ascending within a word)
// Only the records' places stay in memory; a search looks its words up on disk by halving the word table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace estraier_standin {

constexpr size_t kPostingsHeaderSize = 12;
constexpr size_t kPostingsEntrySize = 16;

// Where a postings record's payload lies and what it covers.
struct PostingsSegment {
  uint64_t payloadOffset = 0;
  uint32_t wordCount = 0;
  uint32_t firstId = 0;
  uint32_t lastId = 0;
};

// The postings of documents put since the last record.
class PendingPostings {
 public:
  void Add(uint32_t id, std::vector<uint64_t> hashes);
  bool empty() const { return firstId_ == 0; }
  // Large enough to be written out: memory stays a few MiB.
  bool Full() const;
  bool Covers(uint32_t id) const { return firstId_ != 0 && id >= firstId_; }
  // The ids holding every one of hashes, ascending.
  std::vector<uint32_t> IdsWithAll(const std::vector<uint64_t>& hashes) const;
  // The payload of the record of these postings; forgets them.
  std::string TakePayload();

 private:
  std::vector<std::pair<uint64_t, uint32_t>> pairs_;  // word hash and id, in the order of puts (16 bytes each)
  uint32_t firstId_ = 0;
  uint32_t lastId_ = 0;
};

// The payload of a record of these pairs of word hash and id, sorted.
std::string EncodePostings(uint32_t firstId, uint32_t lastId, const std::vector<std::pair<uint64_t, uint32_t>>& pairs);
// Checks a payload whole; false when malformed. Sets the segment's counts and range (not its offset).
bool DecodePostingsHeader(std::string_view payload, PostingsSegment& segment);
// Every pair of word hash and id of a payload, sorted (for compaction).
bool DecodePostings(std::string_view payload, std::vector<std::pair<uint64_t, uint32_t>>& pairs);

// Reads size bytes at an offset of the log; false when it cannot.
using ReadBytes = std::function<bool(uint64_t offset, uint32_t size, std::string& out)>;
// The ids of a segment holding every one of hashes, ascending; false when the segment cannot be read.
bool SegmentIdsWithAll(const PostingsSegment& segment, const std::vector<uint64_t>& hashes, const ReadBytes& read,
                       std::vector<uint32_t>& ids);

}  // namespace estraier_standin
