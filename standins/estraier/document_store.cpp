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

std::unique_ptr<DocumentStore> DocumentStore::Open(const std::string& directory, const OpenMode& mode, int& ecode) {
  ecode = kErrorIo;
  if (directory.empty()) return nullptr;
  const bool writer = mode.writer;
  const bool create = writer && mode.create;
  const bool madeDirectory = !IsDirectory(directory);
  if (madeDirectory) {
    // Only a writer that may create makes the directory, and only where its parent exists.
    if (!create || Exists(directory) || !MakeDirectory(directory)) return nullptr;
  }
  std::unique_ptr<DocumentStore> store(new DocumentStore(directory, writer));
  store->room_ = VolumeRoom::ForDatabase(directory);
  // A folder that holds no database is a database problem to the library (a missing one an I/O problem); the
  // check comes before the lock, so that no lock file is left behind.
  if (!create && !Exists(JoinPath(directory, kMetaName))) {
    ecode = kErrorDatabase;
    return nullptr;
  }
  // The library refuses a second open of a database that this process has open, at once and whatever the mode.
  if (!mode.noLock && !store->openHere_.Take(directory)) {
    ecode = kErrorAccess;
    return nullptr;
  }
  if (!mode.noLock) {
    const FileLock::Kind kind = writer ? FileLock::Kind::kExclusive : FileLock::Kind::kShared;
    switch (store->lock_.Acquire(JoinPath(directory, kLockName), kind, !mode.noWait)) {
      case FileLock::Outcome::kLocked:
        break;
      case FileLock::Outcome::kBusy:
        ecode = kErrorLock;
        return nullptr;
      case FileLock::Outcome::kFailed:
        return nullptr;
    }
  }
  // With the lock held, a writer's mark means that its process ended without closing the database. Without a lock
  // a live writer cannot be told from a dead one, and the mark is not looked at.
  if (!mode.noLock && Exists(JoinPath(directory, kOpenMarkName))) {
    ecode = kErrorDatabase;
    return nullptr;
  }
  if (!Exists(JoinPath(directory, kMetaName))) {
    if (!create) return nullptr;
    if (!store->CreateEmpty()) {
      // A new database that the volume has no room for is a database problem to the library. Nothing of it stays.
      if (store->room_.noSpace()) ecode = kErrorDatabase;
      store.reset();
      for (const char* name : {kOpenMarkName, kMetaTemporaryName, StuckUris::kFileName, "docs-1.log"})
        RemoveFile(JoinPath(directory, name));
      // The lock file only goes with a directory that this open made: in another, an opener may be waiting on it.
      if (madeDirectory) {
        RemoveFile(JoinPath(directory, kLockName));
        RemoveEmptyDirectory(directory);
      }
      return nullptr;
    }
  }
  ecode = kErrorDatabase;
  if (!store->ReadMeta()) return nullptr;
  const std::string logPath = JoinPath(directory, store->logName_);
  auto size = FileSize(logPath);
  if (!size || *size < store->committedLength_) return nullptr;
  // A writer that died after appending but before recording the new length left a tail that counts for nothing.
  if (writer && *size > store->committedLength_ && !TruncateFile(logPath, store->committedLength_)) {
    ecode = kErrorIo;
    return nullptr;
  }
  store->log_ = CFile(logPath, writer ? "r+b" : "rb");
  if (!store->log_) {
    ecode = kErrorIo;
    return nullptr;
  }
  store->writtenLength_ = store->committedLength_;
  if (!store->Load()) return nullptr;
  if (writer) {
    store->RemoveStaleFiles();
    // A database made before the reserve existed gets one while there is room; without it, no URI can stick.
    if (!Exists(JoinPath(directory, StuckUris::kFileName))) {
      VolumeRoom room = store->room_;
      StuckUris::CreateReserve(directory, room);
    }
    if (!CFile(JoinPath(directory, kOpenMarkName), "wb")) {
      ecode = kErrorIo;
      return nullptr;
    }
  }
  ecode = kErrorNone;
  return store;
}

bool DocumentStore::CreateEmpty() {
  logName_ = "docs-1.log";
  nextId_ = 1;
  CFile log(JoinPath(directory_, logName_), "wb");
  if (!log || !SyncFile(log.get()) || !log.Close()) {
    room_.NoteFailure();
    return false;
  }
  // The meta file comes last: it is what makes the directory a database.
  return StuckUris::CreateReserve(directory_, room_) && WriteMeta(logName_, 0);
}

bool DocumentStore::ReadMeta() {
  CFile meta(JoinPath(directory_, kMetaName), "rb");
  if (!meta) return false;
  std::string content;
  char buffer[512];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, meta.get())) > 0 && content.size() < 4096)
    content.append(buffer, got);
  std::istringstream lines(content);
  std::string line;
  if (!std::getline(lines, line) || line != kFormatLine) return false;
  bool haveLog = false, haveLength = false, haveNext = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "log") {
      haveLog = static_cast<bool>(fields >> logName_) && IsLogName(logName_);
    } else if (key == "length") {
      haveLength = static_cast<bool>(fields >> committedLength_);
    } else if (key == "next") {
      haveNext = static_cast<bool>(fields >> nextId_) && nextId_ > 0;
    }
  }
  return haveLog && haveLength && haveNext;
}

bool DocumentStore::WriteMeta(const std::string& logName, uint64_t length) {
  const std::string temporary = JoinPath(directory_, kMetaTemporaryName);
  std::ostringstream content;
  content << kFormatLine << "\nlog " << logName << "\nlength " << length << "\nnext " << nextId_ << "\n";
  const std::string text = content.str();
  CFile meta(temporary, "wb");
  if (!meta) {
    room_.NoteFailure();
    return false;
  }
  if (!room_.Write(meta.get(), text)) {
    meta.Close();
    RemoveFile(temporary);
    return false;
  }
  if (!SyncFile(meta.get()) || !meta.Close() || !ReplaceFileAtomically(temporary, JoinPath(directory_, kMetaName))) {
    room_.NoteFailure();
    meta.Close();
    RemoveFile(temporary);
    return false;
  }
  return true;
}

bool DocumentStore::Load(bool repair) {
  stuck_.Load(directory_);
  const bool read = ReadRecords(repair);
  SettleStuckUris();
  return read;
}

bool DocumentStore::ReadRecords(bool repair) {
  if (!SeekTo(log_.get(), 0)) return false;
  std::string header(kRecordHeaderSize, '\0');
  std::string payload;
  uint64_t offset = 0;
  while (offset < committedLength_) {
    // Finding an earlier document of the same URI reads its record elsewhere in the log.
    if (logMoved_ && !SeekTo(log_.get(), offset)) return false;
    logMoved_ = false;
    RecordHeader record;
    if (committedLength_ - offset < kRecordHeaderSize ||
        std::fread(header.data(), 1, header.size(), log_.get()) != header.size() || !DecodeHeader(header, record) ||
        record.length > committedLength_ - offset - kRecordHeaderSize) {
      return repair && CutLogAt(offset);
    }
    payload.resize(record.length);
    if (std::fread(payload.data(), 1, payload.size(), log_.get()) != payload.size() ||
        Checksum(payload) != record.checksum ||
        !Apply(static_cast<uint32_t>(record.kind), record.id, payload, offset)) {
      return repair && CutLogAt(offset);
    }
    offset += kRecordHeaderSize + record.length;
  }
  return true;
}

void DocumentStore::SettleStuckUris() {
  for (const auto& entry : stuck_.entries()) {
    // The failed put had removed the document it replaced; that removal never reached the log.
    if (auto replaced = LiveIdOfUri(entry.uri); replaced && *replaced != entry.id) {
      const uint32_t size = DropLocation(*replaced);
      liveBytes_ -= size;
      deadBytes_ += size;
    }
    if (entry.id >= nextId_) nextId_ = entry.id + 1;
  }
}

bool DocumentStore::Apply(uint32_t kind, uint32_t id, const std::string& payload, uint64_t offset) {
  const uint32_t size = static_cast<uint32_t>(kRecordHeaderSize + payload.size());
  switch (static_cast<RecordKind>(kind)) {
    case RecordKind::Document: {
      ESTDOC doc;
      if (id == 0 || id > 0x7FFFFFFF || !DecodeDocument(payload, doc, true)) return false;
      auto uri = doc.attrs.find("@uri");
      if (uri == doc.attrs.end()) return false;
      if (const DocumentLocation* edited = Find(static_cast<int>(id))) {
        // An edit: the same document with new attributes.
        auto* location = const_cast<DocumentLocation*>(edited);
        liveBytes_ = liveBytes_ - location->size + size;
        deadBytes_ += location->size;
        location->offset = offset;
        location->size = size;
        return true;
      }
      if (auto previous = LiveIdOfUri(uri->second)) DropLocation(*previous);
      if (!AddLocation(static_cast<int>(id), offset, size, uri->second)) return false;
      liveBytes_ += size;
      if (static_cast<int>(id) >= nextId_) nextId_ = static_cast<int>(id) + 1;
      return true;
    }
    case RecordKind::Removal: {
      const DocumentLocation* live = Find(static_cast<int>(id));
      if (live && payload == kUncleanedRemoval) KeepUncleaned(*live);
      const uint32_t removed = DropLocation(static_cast<int>(id));
      if (removed == 0 && stuck_.Holds(static_cast<int>(id))) stuckRemovals_.push_back(static_cast<int>(id));
      liveBytes_ -= removed;
      deadBytes_ += removed + size;
      return true;
    }
    case RecordKind::Words: {
      std::vector<uint64_t> hashes;
      if (!DecodeWords(payload, hashes)) return false;
      AddWords(std::move(hashes));
      liveBytes_ += size;
      return true;
    }
    case RecordKind::Postings: {
      // Not counted among the live bytes, so that compaction comes as it did before the log had posting lists.
      PostingsSegment segment;
      if (!DecodePostingsHeader(payload, segment)) return false;
      segment.payloadOffset = offset + kRecordHeaderSize;
      postings_.push_back(segment);
      return true;
    }
  }
  return false;
}

const DocumentLocation* DocumentStore::Find(int id) const {
  auto found = std::lower_bound(locations_.begin(), locations_.end(), id,
                                [](const DocumentLocation& location, int wanted) { return location.id < wanted; });
  if (found == locations_.end() || found->id != id || found->size == 0) return nullptr;
  return &*found;
}

bool DocumentStore::AddLocation(int id, uint64_t offset, uint32_t size, const std::string& uri) {
  if (!locations_.empty() && locations_.back().id >= id) return false;
  const uint64_t hash = HashBytes(uri.data(), uri.size());
  locations_.push_back(DocumentLocation{id, size, offset, hash});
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
  location->size = 0;
  --liveCount_;
  if (cachedId_ == id) cachedId_ = 0;
  // Gone documents are swept out once they outnumber the live ones, so that memory follows the live count.
  if (locations_.size() > 2 * liveCount_ + 1024) {
    std::erase_if(locations_, [](const DocumentLocation& gone) { return gone.size == 0; });
  }
  return size;
}

void DocumentStore::AddWords(std::vector<uint64_t> hashes) {
  std::sort(hashes.begin(), hashes.end());
  const auto middle = static_cast<std::ptrdiff_t>(words_.size());
  words_.insert(words_.end(), hashes.begin(), hashes.end());
  std::inplace_merge(words_.begin(), words_.begin() + middle, words_.end());
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

std::vector<int> DocumentStore::DocumentIds() const {
  std::vector<int> ids;
  ids.reserve(liveCount_);
  for (const auto& location : locations_) {
    if (location.size != 0) ids.push_back(location.id);
  }
  return ids;
}

size_t DocumentStore::documentCount() const {
  return liveCount_ > stuckRemovals_.size() ? liveCount_ - stuckRemovals_.size() : 0;
}

const std::map<std::string, std::string>* DocumentStore::AttributesOf(int id) const {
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
    if (Attribute(it->second, "@uri") == uri) return it->second;
  }
  return std::nullopt;
}

int DocumentStore::Put(std::map<std::string, std::string> attrs, const std::vector<std::string>& texts,
                       const std::vector<std::string>& hiddenTexts, bool cleanReplaced) {
  const std::string uri = attrs["@uri"];
  if (auto previous = LiveIdOfUri(uri)) {
    if (Attribute(*previous, "@digest") == attrs["@digest"]) return Edit(*previous, std::move(attrs));
    Remove(*previous, cleanReplaced);
  }
  const int id = nextId_++;
  attrs["@id"] = std::to_string(id);
  const std::string payload = EncodeDocument(attrs, texts, hiddenTexts);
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
  if (pendingWords_.size() >= kPendingWordLimit) FlushWords(0);
  WritePendingWhenLarge();
  if (!writeFailed_) return id;
  // The document being written when the disk filled: once the database is repaired, its URI names its id still,
  // with no document under it.
  if (outOfSpace() && stuck_.Record(directory_, id, uri)) DropLocation(id);
  return 0;
}

bool DocumentStore::Remove(int id, bool clean) {
  if (const DocumentLocation* live = Find(id); live && !clean) KeepUncleaned(*live);
  const uint32_t size = DropLocation(id);
  if (size == 0) {
    if (!stuck_.Holds(id)) return false;
    stuckRemovals_.push_back(id);
    AppendRecord(pending_, RecordKind::Removal, static_cast<uint32_t>(id), {});
    ++removedSinceFlush_;
    WritePendingWhenLarge();
    return true;
  }
  liveBytes_ -= size;
  deadBytes_ += size + kRecordHeaderSize;
  AppendRecord(pending_, RecordKind::Removal, static_cast<uint32_t>(id),
               clean ? std::string_view() : kUncleanedRemoval);
  ++removedSinceFlush_;
  WritePendingWhenLarge();
  return true;
}

bool DocumentStore::ReadRecordBytes(uint64_t offset, uint32_t size, std::string& out) const {
  out.resize(size);
  if (offset >= writtenLength_) {
    if (offset - writtenLength_ + size > pending_.size()) return false;
    out.assign(pending_, static_cast<size_t>(offset - writtenLength_), size);
    return true;
  }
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
  WritePostings();
  removedSinceFlush_ = 0;
}

void DocumentStore::WritePostings() {
  if (pendingPostings_.empty()) return;
  const std::string payload = pendingPostings_.TakePayload();
  PostingsSegment segment;
  DecodePostingsHeader(payload, segment);
  segment.payloadOffset = logSize() + kRecordHeaderSize;
  AppendRecord(pending_, RecordKind::Postings, 0, payload);
  postings_.push_back(segment);
  WritePendingWhenLarge();
}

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
  if (pendingSize() == 0) return true;
  if (!WritePending()) return false;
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
