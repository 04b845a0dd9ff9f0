/*
 * Builds and reads the postings payloads. PendingPostings gathers pairs of word hash and document
 * id as documents are put, and it answers searches over them by scanning those pairs. TakePayload
 * sorts the pairs and hands them to EncodePostings, which groups equal hashes into a word table
 * followed by one flat list of ids. DecodePostingsHeader checks a whole payload before
 * DecodePostings expands it. SegmentIdsWithAll instead reads only the entries it needs through the
 * caller's ReadBytes, halving the word table on disk and intersecting the id lists of the hashes
 * asked for.
 */
#include "postings.h"

#include <algorithm>

namespace estraier_standin {
namespace {

void PutU32(std::string& out, uint32_t value) {
  // Least significant byte first: 0x01020304 is written as bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t U32At(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  // The cast through unsigned char keeps bytes above 0x7F from sign-extending into the high bits;
  // the caller must leave at least four bytes from at onward.
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

uint64_t U64At(std::string_view bytes, size_t at) {
  // The low half is stored first, matching the order in which EncodePostings writes the hash.
  return static_cast<uint64_t>(U32At(bytes, at + 4)) << 32 | U32At(bytes, at);
}

std::vector<uint32_t> Intersect(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<uint32_t> both;
  // set_intersection needs both lists ascending and yields an ascending list.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both;
}

// Pending postings are written out at this many pairs of word and id (2 MiB).
constexpr size_t kPendingPairLimit = 1 << 17;

}  // namespace

void PendingPostings::Add(uint32_t id, std::vector<uint64_t> hashes) {
  // Dropping duplicates gives each word one pair per document, however often the document repeats
  // it.
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  for (uint64_t hash : hashes) pairs_.emplace_back(hash, id);
  // Id zero marks "nothing pending" for empty() and Covers, so a real id must be nonzero. firstId_
  // is set by the first Add only, while lastId_ follows every Add.
  if (firstId_ == 0) firstId_ = id;
  lastId_ = id;
}

// The limit counts pairs, not documents.
bool PendingPostings::Full() const { return pairs_.size() >= kPendingPairLimit; }

std::vector<uint32_t> PendingPostings::IdsWithAll(const std::vector<uint64_t>& hashes) const {
  std::vector<uint32_t> ids;
  // Each hash scans every pending pair, so the cost is hashes times pairs; no hashes gives no ids.
  for (size_t i = 0; i < hashes.size(); ++i) {
    std::vector<uint32_t> list;  // ascending, as ids are added in ascending order
    for (const auto& [hash, id] : pairs_)
      if (hash == hashes[i]) list.push_back(id);
    ids = i == 0 ? std::move(list) : Intersect(ids, list);
    // An empty intersection cannot grow again, so the remaining hashes are not scanned.
    if (ids.empty()) break;
  }
  return ids;
}

std::string PendingPostings::TakePayload() {
  // Sorting by hash, then by id, gives the runs of equal hashes with ascending ids that
  // EncodePostings groups.
  std::sort(pairs_.begin(), pairs_.end());
  std::string payload = EncodePostings(firstId_, lastId_, pairs_);
  *this = PendingPostings();
  return payload;
}

std::string EncodePostings(uint32_t firstId, uint32_t lastId, const std::vector<std::pair<uint64_t, uint32_t>>& pairs) {
  uint32_t wordCount = 0;
  // Each change of hash in the sorted pairs adds one; hashes 5, 5, 9 give 2 words.
  for (size_t i = 0; i < pairs.size(); ++i) wordCount += i == 0 || pairs[i].first != pairs[i - 1].first;
  std::string out;
  // 12 header bytes, plus 16 per word, plus 4 per id: 2 words and 3 ids take 56 bytes.
  out.reserve(kPostingsHeaderSize + size_t{wordCount} * kPostingsEntrySize + 4 * pairs.size());
  PutU32(out, firstId);
  PutU32(out, lastId);
  PutU32(out, wordCount);
  for (size_t i = 0; i < pairs.size();) {
    size_t end = i;
    while (end < pairs.size() && pairs[end].first == pairs[i].first) ++end;
    PutU32(out, static_cast<uint32_t>(pairs[i].first));
    PutU32(out, static_cast<uint32_t>(pairs[i].first >> 32));
    PutU32(out, static_cast<uint32_t>(i));
    PutU32(out, static_cast<uint32_t>(end - i));
    i = end;
  }
  for (const auto& pair : pairs) PutU32(out, pair.second);
  return out;
}

bool DecodePostingsHeader(std::string_view payload, PostingsSegment& segment) {
  // Each field is bounded before it is read, so every read stays inside the payload.
  if (payload.size() < kPostingsHeaderSize) return false;
  segment.firstId = U32At(payload, 0);
  segment.lastId = U32At(payload, 4);
  segment.wordCount = U32At(payload, 8);
  if (segment.firstId == 0 || segment.firstId > segment.lastId) return false;
  // Dividing instead of multiplying wordCount by 16 means a huge count cannot overflow the size
  // test.
  if ((payload.size() - kPostingsHeaderSize) / kPostingsEntrySize < segment.wordCount) return false;
  const size_t idsAt = kPostingsHeaderSize + size_t{segment.wordCount} * kPostingsEntrySize;
  const uint64_t idCount = (payload.size() - idsAt) / 4;
  // The bytes after the word table must be whole 32-bit ids.
  if ((payload.size() - idsAt) % 4 != 0) return false;
  uint64_t previousHash = 0;
  for (uint32_t i = 0; i < segment.wordCount; ++i) {
    const size_t at = kPostingsHeaderSize + size_t{i} * kPostingsEntrySize;
    const uint64_t hash = U64At(payload, at);
    // Hashes must strictly ascend; the binary search in SegmentIdsWithAll relies on this.
    if (i > 0 && hash <= previousHash) return false;
    previousHash = hash;
    // The sum is taken in 64 bits, so a start plus count over 2^32 cannot wrap; each word's ids
    // must lie inside the id list.
    if (uint64_t{U32At(payload, at + 8)} + U32At(payload, at + 12) > idCount) return false;
  }
  return true;
}

bool DecodePostings(std::string_view payload, std::vector<std::pair<uint64_t, uint32_t>>& pairs) {
  PostingsSegment segment;
  if (!DecodePostingsHeader(payload, segment)) return false;
  const size_t idsAt = kPostingsHeaderSize + size_t{segment.wordCount} * kPostingsEntrySize;
  pairs.clear();
  for (uint32_t i = 0; i < segment.wordCount; ++i) {
    const size_t at = kPostingsHeaderSize + size_t{i} * kPostingsEntrySize;
    const uint64_t hash = U64At(payload, at);
    const uint32_t start = U32At(payload, at + 8), count = U32At(payload, at + 12);
    // Every offset here was bounded by DecodePostingsHeader above.
    for (uint32_t k = 0; k < count; ++k) pairs.emplace_back(hash, U32At(payload, idsAt + 4 * (size_t{start} + k)));
  }
  return true;
}

bool SegmentIdsWithAll(const PostingsSegment& segment, const std::vector<uint64_t>& hashes, const ReadBytes& read,
                       std::vector<uint32_t>& ids) {
  ids.clear();
  // Offsets are into the whole log, starting at the record's payload.
  const uint64_t tableAt = segment.payloadOffset + kPostingsHeaderSize;
  const uint64_t idsAt = tableAt + uint64_t{segment.wordCount} * kPostingsEntrySize;
  std::string entry, bytes;
  for (size_t h = 0; h < hashes.size(); ++h) {
    uint32_t low = 0, high = segment.wordCount;
    bool found = false;
    while (low < high) {
      // Computing the middle this way keeps low + high from overflowing; a table of 8 words takes
      // at most 4 reads per hash.
      const uint32_t middle = low + (high - low) / 2;
      if (!read(tableAt + uint64_t{middle} * kPostingsEntrySize, kPostingsEntrySize, entry)) return false;
      const uint64_t hash = U64At(entry, 0);
      if (hash == hashes[h]) {
        found = true;
        break;
      }
      if (hash < hashes[h])
        low = middle + 1;
      else
        high = middle;
    }
    // A hash missing from the table means no id in this segment holds every word: the result is
    // true with no ids, not a read failure.
    if (!found) {
      ids.clear();
      return true;
    }
    const uint32_t count = U32At(entry, 12);
    // entry still holds the matching word's entry: its start index at byte 8 and its id count at
    // byte 12.
    if (!read(idsAt + uint64_t{U32At(entry, 8)} * 4, count * 4, bytes)) return false;
    std::vector<uint32_t> list(count);
    for (uint32_t k = 0; k < count; ++k) list[k] = U32At(bytes, 4 * k);
    ids = h == 0 ? std::move(list) : Intersect(ids, list);
    if (ids.empty()) return true;
  }
  return true;
}

}  // namespace estraier_standin
