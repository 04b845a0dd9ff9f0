// What the client's thread hands the index writer's thread: texts of messages of the folder on screen, read through
// the client's API (which only the client's thread may call), the folder's message paths to look up, or which
// messages are gone.
#pragma once

#include <string>
#include <vector>

struct QueuedMessage {
  std::string utf8Path;  // the message path in UTF-8 (the document URI without "cvdx:")
  std::string rawText;   // the message exactly as the client gave it (code page 932 bytes)
};

struct UpdateBatch {
  enum class Kind {
    // messages: stored in the recent-mail database; new mail at once, searchable as soon as it is stored. A sweep's
    // (background) texts are first compared with their documents, and only the changed ones are stored.
    kStore,
    // paths: every message of the folder; the writer tells which have no document (new mail to read).
    kLookup,
    // paths: every message of the folder (a visit saw them all); the documents of the folder's own messages that
    // are not among them are removed.
    kRemoveAbsent,
    // paths: messages that are gone (a listing no longer has them); their documents are removed.
    kRemoveGone,
    // The recent-mail database is moved into the index and removed (nothing else in the batch counts).
    kMerge,
  };
  Kind kind = Kind::kStore;
  // The work of the sweep for changed messages: written only when no other batch waits.
  bool background = false;
  // The last batch of a sweep over the folder: its report says whether the whole sweep was stored.
  bool sweepEnd = false;
  // The work it belongs to; once a batch failed, the later batches of the same work are dropped (it is done again).
  unsigned pass = 0;
  std::string folderUtf8;  // the folder's ctxPath in UTF-8
  std::vector<QueuedMessage> messages;
  std::vector<std::string> paths;  // UTF-8 message paths, as the kind says
  // paths are in the client's code page and converted by the writer (many of them: the client's thread would be
  // held up converting them at once).
  bool clientPaths = false;
  // kRemoveAbsent: UTF-8 paths of messages stored after its listing was taken (new mail that went ahead of it in
  // the writer). They count as present: the listing could not have them.
  std::vector<std::string> storedSince;
};
