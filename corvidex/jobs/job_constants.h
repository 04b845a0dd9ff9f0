// Buffer sizes and pacing shared by the index and purge jobs.
#pragma once

// A message or folder path in UTF-8 for the database, the NUL included.
constexpr int kUtf8PathSize = 520;
// A message path taken back from a document URI, code page 932, the NUL included.
constexpr int kMessagePathSize = 531;
// Within a folder a job gives the thread back to the dialog after every this many messages or documents.
constexpr unsigned kItemsPerYield = 100;
// The way the index job makes a document from a message (the plain parser, headers and the body as it stands),
// recorded with each document when re-indexing skips unchanged messages. A change of what a document holds for the
// same text needs a new name here, so that every message is put again once.
constexpr const char* kPlainDocumentFormat = "plain1";
