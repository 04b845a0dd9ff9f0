// A database's documents in use: their lookups, puts and removals, and the words and postings written as they
// grow.
#include "document_store.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "document.h"
#include "document_store_files.h"
#include "exports.h"
#include "record_log.h"
#include "words.h"

namespace estraier_standin {

// Binary search relies on locations_ being sorted by id, which AddLocation enforces; a size of 0
// marks a removed entry still held in the vector.
const DocumentLocation* DocumentStore::Find(int id) const {
  auto found = std::lower_bound(locations_.begin(), locations_.end(), id,
                                [](const DocumentLocation& location, int wanted) { return location.id < wanted; });
  if (found == locations_.end() || found->id != id || found->size == 0) return nullptr;
  return &*found;
}

bool DocumentStore::AddLocation(int id, uint64_t offset, uint32_t size, const std::string& uri) {
  // Only ids above the last one are accepted, which keeps the binary search in Find valid.
  if (!locations_.empty() && locations_.back().id >= id) return false;
  const uint64_t hash = HashBytes(uri.data(), uri.size());
  locations_.push_back(DocumentLocation{id, size, offset, hash});
  // Several URIs may share a hash, so LiveIdOfUri compares the stored "@uri" of every id under it.
  idsByUriHash_.emplace(hash, id);
  ++liveCount_;
  return true;
}

uint32_t DocumentStore::DropLocation(int id) {
  auto* location = const_cast<DocumentLocation*>(Find(id));
  if (!location) return 0;
  auto [first, last] = idsByUriHash_.equal_range(location->uriHash);
  for (auto it = first; it != last; ++it) {
    if (it->second == id) {
      idsByUriHash_.erase(it);
      break;
    }
  }
  const uint32_t size = location->size;
  // The entry is zeroed, not erased, so that removal stays cheap until the sweep below.
  location->size = 0;
  --liveCount_;
  // The cached attributes belonged to this id and must not be served again; 0 means nothing is
  // cached.
  if (cachedId_ == id) cachedId_ = 0;
  // Gone documents are swept out once they outnumber the live ones, so that memory follows the live count.
  if (locations_.size() > 2 * liveCount_ + 1024) {
    std::erase_if(locations_, [](const DocumentLocation& gone) { return gone.size == 0; });
  }
  return size;
}

// words_ stays sorted and free of duplicates: words_ {2,5} plus {5,3} sort to {3,5}, merge to
// {2,3,5,5} and dedupe to {2,3,5}.
void DocumentStore::AddWords(std::vector<uint64_t> hashes) {
  std::sort(hashes.begin(), hashes.end());
  const auto middle = static_cast<std::ptrdiff_t>(words_.size());
  words_.insert(words_.end(), hashes.begin(), hashes.end());
  std::inplace_merge(words_.begin(), words_.begin() + middle, words_.end());
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

// The ids come out in increasing order because locations_ is sorted.
std::vector<int> DocumentStore::DocumentIds() const {
  std::vector<int> ids;
  ids.reserve(liveCount_);
  for (const auto& location : locations_) {
    if (location.size != 0) ids.push_back(location.id);
  }
  return ids;
}

size_t DocumentStore::documentCount() const {
  // Stuck ids that were removed are subtracted, clamped at zero so the unsigned difference cannot
  // wrap.
  return liveCount_ > stuckRemovals_.size() ? liveCount_ - stuckRemovals_.size() : 0;
}

const std::map<std::string, std::string>* DocumentStore::AttributesOf(int id) const {
  // This one-entry cache is overwritten by the next lookup of another id, so callers that keep the
  // map copy it, as ReadAttributes does.
  if (cachedId_ == id && id != 0) return &cachedAttrs_;
  const DocumentLocation* location = Find(id);
  std::string bytes;
  RecordHeader header;
  ESTDOC read;
  if (!location || !ReadRecordBytes(location->offset, location->size, bytes) || !DecodeHeader(bytes, header) ||
      header.kind != RecordKind::Document || header.id != static_cast<uint32_t>(id) ||
      !DecodeDocument(std::string_view(bytes).substr(kRecordHeaderSize), read, true))
    return nullptr;
  cachedAttrs_ = std::move(read.attrs);
  cachedId_ = id;
  return &cachedAttrs_;
}

bool DocumentStore::ReadAttributes(int id, std::map<std::string, std::string>& attrs) const {
  const auto* read = AttributesOf(id);
  if (!read) return false;
  attrs = *read;
  return true;
}

std::optional<std::string> DocumentStore::Attribute(int id, const std::string& name) const {
  const auto* attrs = AttributesOf(id);
  if (!attrs) return std::nullopt;
  auto found = attrs->find(name);
  if (found == attrs->end()) return std::nullopt;
  return found->second;
}

void DocumentStore::RemoveStaleFiles() {
  // Logs left behind by a compaction that was cut short, and a meta file that was never renamed into place.
  for (const auto& name : ListDirectory(directory_))
    if ((IsLogName(name) && name != logName_) || name == kMetaTemporaryName) RemoveFile(JoinPath(directory_, name));
}

std::optional<int> DocumentStore::IdOfUri(const std::string& uri) const {
  if (auto live = LiveIdOfUri(uri)) return live;
  return stuck_.IdOf(uri);
}

std::optional<int> DocumentStore::LiveIdOfUri(const std::string& uri) const {
  auto [first, last] = idsByUriHash_.equal_range(HashBytes(uri.data(), uri.size()));
  for (auto it = first; it != last; ++it) {
    // A hash match alone is not enough; the stored "@uri" must equal the URI byte for byte.
    if (Attribute(it->second, "@uri") == uri) return it->second;
  }
  return std::nullopt;
}

int DocumentStore::Put(std::map<std::string, std::string> attrs, const std::vector<std::string>& texts,
                       const std::vector<std::string>& hiddenTexts, bool cleanReplaced) {
  // The URI is copied because attrs is moved away further down.
  const std::string uri = attrs["@uri"];
  if (auto previous = LiveIdOfUri(uri)) {
    // The same URI with the same digest only edits the attributes in place; a different digest
    // removes the old document and stores this one under a new id.
    if (Attribute(*previous, "@digest") == attrs["@digest"]) return Edit(*previous, std::move(attrs));
    Remove(*previous, cleanReplaced);
  }
  const int id = nextId_++;
  attrs["@id"] = std::to_string(id);
  const std::string payload = EncodeDocument(attrs, texts, hiddenTexts);
  // The record's offset is the log's size before the append, so ReadRecordBytes finds it in
  // pending_ until it is written.
  const uint64_t offset = logSize();
  AppendRecord(pending_, RecordKind::Document, static_cast<uint32_t>(id), payload);
  const uint32_t size = static_cast<uint32_t>(kRecordHeaderSize + payload.size());
  AddLocation(id, offset, size, uri);
  liveBytes_ += size;

  std::vector<uint64_t> hashes;
  for (const auto& text : texts) BreakIntoWordHashes(text, hashes);
  for (const auto& text : hiddenTexts) BreakIntoWordHashes(text, hashes);
  for (uint64_t hash : hashes)
    if (!std::binary_search(words_.begin(), words_.end(), hash)) pendingWords_.insert(hash);
  pendingPostings_.Add(static_cast<uint32_t>(id), std::move(hashes));
  if (pendingPostings_.Full()) WritePostings();
  // As the library flushes its cache of index words when it is full, so that it stays bounded.
  constexpr size_t kPendingWordLimit = 65536;
  // FlushWords(0) flushes every pending word, since a max of 0 or less sets no limit.
  if (pendingWords_.size() >= kPendingWordLimit) FlushWords(0);
  WritePendingWhenLarge();
  if (!writeFailed_) return id;
  // The document being written when the disk filled: once the database is repaired, its URI names its id still,
  // with no document under it.
  if (outOfSpace() && stuck_.Record(directory_, id, uri)) DropLocation(id);
  return 0;
}

bool DocumentStore::Remove(int id, bool clean) {
  // An uncleaned removal hands over the location before DropLocation zeroes its size, so the
  // document can still be read through FindUncleaned.
  if (const DocumentLocation* live = Find(id); live && !clean) KeepUncleaned(*live);
  const uint32_t size = DropLocation(id);
  if (size == 0) {
    // An id with no live document can still be a stuck URI's id; removing it is logged, and
    // documentCount subtracts it.
    if (!stuck_.Holds(id)) return false;
    stuckRemovals_.push_back(id);
    AppendRecord(pending_, RecordKind::Removal, static_cast<uint32_t>(id), {});
    ++removedSinceFlush_;
    WritePendingWhenLarge();
    return true;
  }
  liveBytes_ -= size;
  // The dead bytes count the whole document record (its size includes its header) plus the header
  // of the removal record appended next.
  deadBytes_ += size + kRecordHeaderSize;
  AppendRecord(pending_, RecordKind::Removal, static_cast<uint32_t>(id),
               clean ? std::string_view() : kUncleanedRemoval);
  ++removedSinceFlush_;
  WritePendingWhenLarge();
  return true;
}

bool DocumentStore::ReadRecordBytes(uint64_t offset, uint32_t size, std::string& out) const {
  out.resize(size);
  // Offsets at or past writtenLength_ are still in memory: with writtenLength_ 100, offset 130 and
  // size 20, bytes 30 to 49 of pending_ are copied.
  if (offset >= writtenLength_) {
    if (offset - writtenLength_ + size > pending_.size()) return false;
    out.assign(pending_, static_cast<size_t>(offset - writtenLength_), size);
    return true;
  }
  // The read moves the file position, which is why WritePending seeks to writtenLength_ before it
  // writes.
  logMoved_ = true;
  return log_ && SeekTo(log_.get(), offset) && std::fread(out.data(), 1, size, log_.get()) == size;
}

bool DocumentStore::Read(int id, ESTDOC& doc, bool uncleaned) const {
  const DocumentLocation* location = uncleaned ? FindUncleaned(id) : Find(id);
  if (!location) return false;
  std::string bytes;
  RecordHeader header;
  if (!ReadRecordBytes(location->offset, location->size, bytes) || !DecodeHeader(bytes, header) ||
      header.kind != RecordKind::Document || header.id != static_cast<uint32_t>(id))
    return false;
  ESTDOC read;
  if (!DecodeDocument(std::string_view(bytes).substr(kRecordHeaderSize), read, false)) return false;
  read.id = id;
  doc = std::move(read);
  return true;
}

void DocumentStore::FlushWords(int max) {
  std::vector<uint64_t> flushed;
  for (auto it = pendingWords_.begin(); it != pendingWords_.end() && (max <= 0 || flushed.size() < size_t(max));) {
    flushed.push_back(*it);
    it = pendingWords_.erase(it);
  }
  if (!flushed.empty()) {
    AddWords(flushed);
    const std::string payload = EncodeWords(flushed);
    AppendRecord(pending_, RecordKind::Words, 0, payload);
    liveBytes_ += kRecordHeaderSize + payload.size();
  }
  // Postings are written, and the count of removals reset, even when no word was pending.
  WritePostings();
  removedSinceFlush_ = 0;
}

void DocumentStore::WritePostings() {
  if (pendingPostings_.empty()) return;
  const std::string payload = pendingPostings_.TakePayload();
  PostingsSegment segment;
  DecodePostingsHeader(payload, segment);
  // The offset skips the record header, so the segment's list can be read straight from the log.
  segment.payloadOffset = logSize() + kRecordHeaderSize;
  AppendRecord(pending_, RecordKind::Postings, 0, payload);
  postings_.push_back(segment);
  WritePendingWhenLarge();
}

// Live ids whose range is covered by a readable list stay only if that list names them; uncovered
// ids stay as candidates. With a segment covering ids 1 to 10 that names {3,7}, live ids {3,5,12}
// become {3,12}.
std::vector<int> DocumentStore::CandidateIds(const std::vector<uint64_t>& hashes) const {
  std::vector<int> ids = DocumentIds();
  if (hashes.empty()) return ids;
  const ReadBytes read = [this](uint64_t offset, uint32_t size, std::string& out) {
    return ReadRecordBytes(offset, size, out);
  };
  std::vector<uint32_t> named, segmentIds;
  std::vector<std::pair<uint32_t, uint32_t>> covered;
  for (const auto& segment : postings_) {
    // A list that cannot be read prunes nothing: its documents are all read.
    if (!SegmentIdsWithAll(segment, hashes, read, segmentIds)) continue;
    named.insert(named.end(), segmentIds.begin(), segmentIds.end());
    covered.emplace_back(segment.firstId, segment.lastId);
  }
  if (!pendingPostings_.empty()) {
    segmentIds = pendingPostings_.IdsWithAll(hashes);
    named.insert(named.end(), segmentIds.begin(), segmentIds.end());
  }
  std::sort(named.begin(), named.end());
  std::sort(covered.begin(), covered.end());
  auto isCovered = [&](uint32_t id) {
    if (pendingPostings_.Covers(id)) return true;
    // upper_bound finds the first range starting after id, so only the range before it can hold
    // id.
    auto after = std::upper_bound(covered.begin(), covered.end(), std::make_pair(id, UINT32_MAX));
    return after != covered.begin() && std::prev(after)->second >= id;
  };
  std::erase_if(ids, [&](int id) {
    const auto unsignedId = static_cast<uint32_t>(id);
    return isCovered(unsignedId) && !std::binary_search(named.begin(), named.end(), unsignedId);
  });
  return ids;
}

bool DocumentStore::WritePending() {
  // Part of the records may have reached the log; nothing more is written after that (the handle turns fatal),
  // and a repair cuts them off.
  if (writeFailed_) return false;
  if (pending_.empty()) return true;
  // The seek puts the write right after the last written byte, whatever position reads left
  // behind.
  if (!log_ || !SeekTo(log_.get(), writtenLength_) || !room_.Write(log_.get(), pending_)) {
    writeFailed_ = true;
    return false;
  }
  writtenLength_ += pending_.size();
  pending_.clear();
  pending_.shrink_to_fit();  // a postings record may have made it large
  return true;
}

void DocumentStore::WritePendingWhenLarge() {
  // Keeps memory bounded during a long job; a failure here fails the put or removal that caused it.
  constexpr size_t kWriteThreshold = 1 << 20;
  if (pending_.size() >= kWriteThreshold) WritePending();
}

bool DocumentStore::Commit() {
  if (!writer_) return true;
  // With nothing pending there is nothing to sync, and the meta file is left as it was.
  if (pendingSize() == 0) return true;
  if (!WritePending()) return false;
  // The log is synced before the meta file records its length, so that the meta file names only
  // bytes that are on disk.
  if (!SyncFile(log_.get())) {
    room_.NoteFailure();
    writeFailed_ = true;
    return false;
  }
  if (!WriteMeta(logName_, writtenLength_)) {
    writeFailed_ = true;
    return false;
  }
  committedLength_ = writtenLength_;
  return true;
}

}  // namespace estraier_standin
