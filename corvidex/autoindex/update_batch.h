// What the client's thread hands the index writer's thread: the texts of some messages of the folder on screen,
// read through the client's API (which only the client's thread may call), and, at the end of a complete pass,
// which messages the folder still has.
#pragma once

#include <string>
#include <vector>

struct QueuedMessage {
  std::string utf8Path;  // the message path in UTF-8 (the document URI without "cvdx:")
  std::string rawText;   // the message exactly as the client gave it (code page 932 bytes)
};

struct UpdateBatch {
  unsigned pass = 0;       // the pass over the folder it belongs to; a failed pass drops its later batches
  std::string folderUtf8;  // the folder's ctxPath in UTF-8
  std::vector<QueuedMessage> messages;
  bool closeAfter = false;  // the index is closed after this batch: the pass ended or pauses
  // The pass saw every message of the folder, without a change of folder or count: presentPaths holds the UTF-8
  // path of each, and documents of the folder's own messages that are not among them are removed.
  bool complete = false;
  std::vector<std::string> presentPaths;
  // A listing: presentPaths holds every message path of the folder (messages is empty), and the writer tells
  // which of them have no document (new mail), so that the client's thread reads those before the rest.
  bool listing = false;
  // A merge: the recent-mail database is moved into the index and removed (nothing else in the batch counts).
  bool merge = false;
};
