// Opening a database's storage: its files made or read, and its record log replayed into the documents, their
// locations and their words.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "document.h"
#include "document_store.h"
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

}  // namespace estraier_standin
