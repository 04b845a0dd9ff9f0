// The upkeep of a database's storage: compaction of its log, the mark of a writer's successful close, and repair
// after a writer that died or failed.
#include <map>

#include "document_store.h"
#include "document_store_files.h"
#include "exports.h"
#include "record_log.h"

namespace estraier_standin {

// Compaction is worth it only for a writer, and only once dead bytes exceed live bytes: 600 dead
// against 400 live gives true, 400 against 400 gives false.
bool DocumentStore::CompactionWorthwhile() const { return writer_ && deadBytes_ > liveBytes_; }

// Copies only what is still needed into a new log, then switches to it and deletes the old one.
// Commit runs first so that everything read here is committed. With purgeUncleaned, uncleaned
// documents are dropped instead of being carried over with their removals. A failure before the
// switch deletes the new file and leaves every member unchanged.
bool DocumentStore::Compact(bool purgeUncleaned) {
  if (!writer_ || !Commit()) return false;
  // The new log's number is one past the current one, so docs-6.log is followed by docs-7.log.
  const std::string newName = "docs-" + std::to_string(LogNumber(logName_) + 1) + ".log";
  const std::string newPath = JoinPath(directory_, newName);
  // Maps each copied id to its record's offset in the new file; the locations take these offsets
  // only after the new log is in place.
  std::map<int, uint64_t> newOffsets;
  std::vector<PostingsSegment> newPostings;
  uint64_t length = 0;
  uint64_t postingsLength = 0;
  {
    CFile out(newPath, "wb");
    if (!out) return false;
    std::string record;
    bool ok = true;
    // Live and uncleaned documents in the order of their ids, each uncleaned one followed by its removal, so that
    // a later document of the same URI finds it gone.
    std::vector<std::pair<const DocumentLocation*, bool>> kept;
    for (const auto& location : locations_)
      if (location.size != 0) kept.emplace_back(&location, false);
    if (!purgeUncleaned)
      for (const auto& location : uncleaned_) kept.emplace_back(&location, true);
    // The flag marks the uncleaned entries, so sorting merges both lists into one sequence by id.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first->id < b.first->id; });
    for (const auto& [location, uncleaned] : kept) {
      // The removal is appended to the same buffer as the document, so both go out in one write,
      // and the offset recorded below points at the document record.
      ok = ReadRecordBytes(location->offset, location->size, record);
      if (ok && uncleaned)
        AppendRecord(record, RecordKind::Removal, static_cast<uint32_t>(location->id), kUncleanedRemoval);
      ok = ok && room_.Write(out.get(), record);
      if (!ok) break;
      // The offset is taken before length grows, so it is where this record starts in the new
      // file.
      newOffsets[location->id] = length;
      length += record.size();
    }
    std::vector<std::pair<uint64_t, uint32_t>> pairs;
    for (const auto& segment : postings_) {
      if (!ok) break;
      // The lists keep the live documents only; the range they cover stays.
      const uint64_t recordOffset = segment.payloadOffset - kRecordHeaderSize;
      std::string payload;
      RecordHeader header;
      ok = ReadRecordBytes(recordOffset, kRecordHeaderSize, record) && DecodeHeader(record, header) &&
           ReadRecordBytes(segment.payloadOffset, header.length, payload) && DecodePostings(payload, pairs);
      if (!ok) break;
      // The second member of each pair is a document id; pairs whose document is no longer found
      // are dropped.
      std::erase_if(pairs, [this](const auto& pair) { return Find(static_cast<int>(pair.second)) == nullptr; });
      payload = EncodePostings(segment.firstId, segment.lastId, pairs);
      record.clear();
      AppendRecord(record, RecordKind::Postings, 0, payload);
      ok = room_.Write(out.get(), record);
      PostingsSegment moved = segment;
      // The payload follows the header of the record just written at length.
      moved.payloadOffset = length + kRecordHeaderSize;
      DecodePostingsHeader(payload, moved);
      newPostings.push_back(moved);
      length += record.size();
      // Postings bytes are counted apart so that they can be left out of the live bytes.
      postingsLength += record.size();
    }
    if (ok) {
      // The removals of stuck ids keep the document count as the library keeps it.
      record.clear();
      for (int id : stuckRemovals_) AppendRecord(record, RecordKind::Removal, static_cast<uint32_t>(id), {});
      AppendRecord(record, RecordKind::Words, 0, EncodeWords(words_));
      ok = room_.Write(out.get(), record);
      if (ok && !SyncFile(out.get())) {
        room_.NoteFailure();
        ok = false;
      }
      length += record.size();
    }
    // The meta is rewritten only after the file is complete and closed; on any failure the partial
    // new log is deleted.
    if (!out.Close() || !ok || !WriteMeta(newName, length)) {
      RemoveFile(newPath);
      return false;
    }
  }
  // The old path is taken while logName_ still names it.
  const std::string oldPath = JoinPath(directory_, logName_);
  log_ = CFile(newPath, "r+b");
  logName_ = newName;
  committedLength_ = writtenLength_ = length;
  // Entries of size zero were not copied and have no new offset, so they are dropped.
  std::erase_if(locations_, [](const DocumentLocation& gone) { return gone.size == 0; });
  for (auto& location : locations_) location.offset = newOffsets[location.id];
  if (purgeUncleaned) uncleaned_.clear();
  for (auto& location : uncleaned_) location.offset = newOffsets[location.id];
  postings_ = std::move(newPostings);
  // For 1000 bytes written, 200 of them postings, this gives 800 live bytes and no dead ones.
  liveBytes_ = length - postingsLength;
  deadBytes_ = 0;
  RemoveFile(oldPath);
  return static_cast<bool>(log_);
}

// Only the committed length moves; the file itself is untouched here.
bool DocumentStore::CutLogAt(uint64_t offset) {
  committedLength_ = offset;
  return true;
}

bool DocumentStore::MarkClosed() {
  const std::string mark = JoinPath(directory_, kOpenMarkName);
  // True for a reader, when the mark is already gone, or when removing it succeeds.
  return !writer_ || !Exists(mark) || RemoveFile(mark);
}

// ecode is set before each stage, so a failure reports that stage: kErrorLock when another holder
// has the lock, kErrorDatabase for unreadable meta or log contents, and kErrorIo for other file
// failures.
bool DocumentStore::Repair(const std::string& directory, int& ecode) {
  ecode = kErrorIo;
  if (directory.empty() || !IsDirectory(directory) || !Exists(JoinPath(directory, kMetaName))) return false;
  DocumentStore store(directory, true);
  store.room_ = VolumeRoom::ForDatabase(directory);
  // Without waiting, so a database held by another opener fails at once with kErrorLock.
  switch (store.lock_.Acquire(JoinPath(directory, kLockName), FileLock::Kind::kExclusive, false)) {
    case FileLock::Outcome::kLocked:
      break;
    case FileLock::Outcome::kBusy:
      ecode = kErrorLock;
      return false;
    case FileLock::Outcome::kFailed:
      return false;
  }
  ecode = kErrorDatabase;
  if (!store.ReadMeta()) return false;
  const std::string logPath = JoinPath(directory, store.logName_);
  const auto size = FileSize(logPath);
  if (!size) return false;
  ecode = kErrorIo;
  // A log shorter than recorded keeps what it holds; a tail beyond the recorded length never counted.
  if (*size < store.committedLength_) store.committedLength_ = *size;
  if (*size > store.committedLength_ && !TruncateFile(logPath, store.committedLength_)) return false;
  store.log_ = CFile(logPath, "r+b");
  if (!store.log_) return false;
  const uint64_t recorded = store.committedLength_;
  ecode = kErrorDatabase;
  // Load may change committedLength_, and comparing it with recorded shows whether the log and
  // meta must be cut back.
  if (!store.Load(true)) return false;
  ecode = kErrorIo;
  if (store.committedLength_ != recorded) {
    store.log_.Close();
    if (!TruncateFile(logPath, store.committedLength_)) return false;
    if (!store.WriteMeta(store.logName_, store.committedLength_)) {
      // Running out of space is reported as a database error rather than an I/O error.
      if (store.room_.noSpace()) ecode = kErrorDatabase;
      return false;
    }
  }
  // The open mark is removed last, and kErrorNone is set only after every step has passed.
  store.RemoveStaleFiles();
  const std::string mark = JoinPath(directory, kOpenMarkName);
  if (Exists(mark) && !RemoveFile(mark)) return false;
  ecode = kErrorNone;
  return true;
}

}  // namespace estraier_standin
