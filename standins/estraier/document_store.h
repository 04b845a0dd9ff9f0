// The storage of one database directory:
//   standin.meta     what the database is: a format line, then "log <file name>", "length <committed bytes of the
//                    log>", "next <next document id>"; always replaced whole (written to standin.meta.tmp, synced,
//                    renamed over the old one), so it is either the old or the new one after a crash
//   docs-<n>.log     the log of records (record_log.h); only its first "length" bytes count. Records are appended
//                    at commit time; a crash may leave a torn tail beyond that length, which the next writer cuts.
// Puts and removals go to memory first; they reach the log when a megabyte has gathered (beyond the
// committed length, so they do not count yet) and at the next commit (flush, sync, close). Documents stay on disk:
// memory holds, for each live document, where its record lies and a hash of its URI (some dozens of bytes), and
// attributes and texts are read back from the log when needed. The posting lists of put documents (postings.h) are
// gathered in memory up to 2 MiB and written as records of the log; memory keeps only where those records lie.
// Compaction writes the live records to docs-<n+1>.log and switches the meta file over to it.
// A document removed without cleaning its words (est_db_out_doc without ESTODCLEAN, a put without ESTPDCLEAN that
// replaced it, a merge that replaced it) stays findable by phrases, as the library's index keeps its words until an
// optimisation: it is "uncleaned". Its record stays in the log, its removal record says so, and only
// est_db_optimize (Compact(true)) lets it go.
//   standin.reserve  room set aside for the URIs that a put left stuck when the disk was full (stuck_uris.h)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_lock.h"
#include "platform_files.h"
#include "postings.h"
#include "process_opens.h"
#include "stuck_uris.h"
#include "volume_room.h"

struct ESTDOC;

namespace estraier_standin {

// Where a live document lies.
struct DocumentLocation {
  int id = 0;
  uint32_t size = 0;    // of its record, header included; 0 once the document is gone
  uint64_t offset = 0;  // of its record in the log, counting the part not yet written
  uint64_t uriHash = 0;
};

// How a database is opened: as a writer (creating it when create is set) or a reader; and how the lock is taken
// (readers share it, a writer holds it alone): waiting for it, failing at once when it is held (noWait), or not at
// all (noLock).
struct OpenMode {
  bool writer = false;
  bool create = false;
  bool noWait = false;
  bool noLock = false;
};

class DocumentStore {
 public:
  // Opens the database in directory, creating the directory and an empty database when the mode says so. On
  // failure returns null and sets ecode: I/O problem for a missing or unusable directory, lock failure when the
  // lock is held and the mode does not wait, database problem for a damaged database, one whose writer never
  // closed it (until Repair), or a new one that the volume has no room for (nothing of it is left behind).
  static std::unique_ptr<DocumentStore> Open(const std::string& directory, const OpenMode& mode, int& ecode);
  // Makes a database usable again after its writer died or its log was damaged: keeps what was committed up to the
  // first damaged record. Takes the writer's lock without waiting. False with ecode on failure.
  static bool Repair(const std::string& directory, int& ecode);

  bool writer() const { return writer_; }
  // The live documents, less one for each removal of a stuck URI's id (which the library counts down too).
  size_t documentCount() const;
  // The live documents' ids, ascending.
  std::vector<int> DocumentIds() const;
  // The ids that URIs name, live or stuck, in the byte order of their URIs, from the first URI above after (all
  // when after is null): the library's iteration and merge go over its table of URIs in that order.
  std::vector<int> IdsInUriOrder(const std::string* after = nullptr) const;
  // The ids of documents removed without cleaning their words, ascending (see above).
  std::vector<int> UncleanedIds() const;
  // The id that uri names: a live document's, or the id of a stuck URI (which has no document).
  std::optional<int> IdOfUri(const std::string& uri) const;
  bool IsStuck(const std::string& uri) const { return stuck_.IdOf(uri).has_value(); }
  bool HoldsDocument(int id) const { return Find(id) != nullptr; }
  // The attributes of a live document, read from its record; false when there is none or it cannot be read.
  bool ReadAttributes(int id, std::map<std::string, std::string>& attrs) const;
  std::optional<std::string> Attribute(int id, const std::string& name) const;

  // Stores a document under the next id (its attributes must hold "@uri" and "@digest"); returns the id, or 0 when
  // a write of the log failed (writeFailed). A live document of the same URI is removed first, its words cleaned
  // when cleanReplaced is set; but one with the same "@digest" is edited instead, as the library does it: it keeps
  // its id and its texts and takes the new attributes. A put that finds the volume full leaves its URI stuck under
  // the id it was given.
  int Put(std::map<std::string, std::string> attrs, const std::vector<std::string>& texts,
          const std::vector<std::string>& hiddenTexts, bool cleanReplaced);
  // Removes a live document; false when there is none with that id. Without clean it stays uncleaned (above). The
  // id of a stuck URI is "removed" as the library does it: true, the URI stays stuck, and the document count goes
  // down by one. A write of the log may fail on the way (writeFailed).
  bool Remove(int id, bool clean = true);
  // Reads a live document whole (or, with uncleaned, a document removed without cleaning); false when there is
  // none or its record cannot be read.
  bool Read(int id, ESTDOC& doc, bool uncleaned = false) const;

  // The live documents' ids, ascending, that may hold every index word of hashes: those that the posting lists name
  // for all of them, and those that no posting list covers (put before the database had any, or lost with a cut
  // log). All live documents when hashes is empty.
  std::vector<int> CandidateIds(const std::vector<uint64_t>& hashes) const;

  // Moves up to max (all when max <= 0) words of put documents into the counted index words.
  void FlushWords(int max);
  // Writes everything not yet written to the log and records it in the meta file.
  bool Commit();
  // Rewrites the log with the live documents only, and the uncleaned ones unless purgeUncleaned. Commits first.
  bool Compact(bool purgeUncleaned);
  // True when removed and replaced documents take up more of the log than the live ones.
  bool CompactionWorthwhile() const;
  // A writer's last step of a successful close: the database no longer counts as left open.
  bool MarkClosed();

  // A write of the database failed; nothing written after the last commit counts.
  bool writeFailed() const { return writeFailed_; }
  // The last write that failed failed for lack of room on the volume.
  bool outOfSpace() const { return room_.noSpace(); }

  size_t wordCount() const { return words_.size(); }
  size_t pendingWordCount() const { return pendingWords_.size(); }
  uint64_t logSize() const { return writtenLength_ + pending_.size(); }
  // Bytes put or removed since the last commit.
  uint64_t pendingSize() const { return logSize() - committedLength_; }
  int removedSinceFlush() const { return removedSinceFlush_; }

 private:
  DocumentStore(std::string directory, bool writer) : directory_(std::move(directory)), writer_(writer) {}
  bool CreateEmpty();
  bool ReadMeta();
  bool WriteMeta(const std::string& logName, uint64_t length);
  // Reads the committed records; with repair, stops at the first damaged one and takes the log as ending there.
  bool Load(bool repair = false);
  bool ReadRecords(bool repair);
  // Takes the log as ending at offset (a repair's cut).
  bool CutLogAt(uint64_t offset);
  void RemoveStaleFiles();
  bool ReadRecordBytes(uint64_t offset, uint32_t size, std::string& out) const;
  bool Apply(uint32_t kind, uint32_t id, const std::string& payload, uint64_t offset);
  // After the log is read: a stuck URI names its stuck id, not a document that the failed put was to replace; and
  // ids are never given twice.
  void SettleStuckUris();
  std::optional<int> LiveIdOfUri(const std::string& uri) const;
  const DocumentLocation* Find(int id) const;
  const DocumentLocation* FindUncleaned(int id) const;
  // Takes a live document as uncleaned once its removal is recorded.
  void KeepUncleaned(const DocumentLocation& location);
  // An edit of live document id (same URI, same digest): a new record of the new attributes and the old texts.
  int Edit(int id, std::map<std::string, std::string> attrs);
  // Counts these words' hashes among the index words.
  void AddWords(std::vector<uint64_t> hashes);
  // The attributes of a live document, read from its record (or kept from the last read); valid until the next
  // read; null when there is none or it cannot be read.
  const std::map<std::string, std::string>* AttributesOf(int id) const;
  // Adds a live document at the end (ids only grow); false when id does not follow the last one.
  bool AddLocation(int id, uint64_t offset, uint32_t size, const std::string& uri);
  // Forgets a live document; its size, or 0 when there was none.
  uint32_t DropLocation(int id);
  // Appends the gathered records to the log without committing them; false on a write error.
  bool WritePending();
  void WritePendingWhenLarge();
  // Appends the gathered posting lists as one record.
  void WritePostings();

  std::string directory_;
  bool writer_;
  ProcessOpenMark openHere_;  // the folder is open in this process (taken before the lock, released after it)
  FileLock lock_;             // standin.lock: shared by readers, held alone by the writer
  std::string logName_;
  uint64_t committedLength_ = 0;  // what the meta file records
  uint64_t writtenLength_ = 0;    // what the log holds, committed or not
  bool writeFailed_ = false;      // a write beyond the committed length failed; the handle turns fatal
  VolumeRoom room_;
  StuckUris stuck_;
  std::vector<int> stuckRemovals_;  // a stuck id for each removal of one, in log order
  int nextId_ = 1;
  CFile log_;
  std::string pending_;                      // records not yet written; they follow writtenLength_
  std::vector<DocumentLocation> locations_;  // ascending ids; gone documents stay as size 0 until the next sweep
  std::vector<DocumentLocation> uncleaned_;  // documents removed without cleaning, ascending ids
  size_t liveCount_ = 0;
  std::unordered_multimap<uint64_t, int> idsByUriHash_;  // a hash may be shared: the record's "@uri" decides
  mutable int cachedId_ = 0;                             // the document whose attributes were read last
  mutable std::map<std::string, std::string> cachedAttrs_;
  mutable bool logMoved_ = false;  // a read moved the log's position
  std::vector<uint64_t> words_;    // the counted index words' hashes, ascending (8 bytes a word)
  std::unordered_set<uint64_t> pendingWords_;
  std::vector<PostingsSegment> postings_;  // the postings records of the log, in log order (ascending ids)
  PendingPostings pendingPostings_;
  uint64_t liveBytes_ = 0;
  uint64_t deadBytes_ = 0;
  int removedSinceFlush_ = 0;
};

}  // namespace estraier_standin
