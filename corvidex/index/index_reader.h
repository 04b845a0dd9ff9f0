// The index opened for reading by a program beside the plug-in (corvidex-search, the search window). It never waits
// for a lock: while a job of the plug-in writes the index, the open fails at once and says so, and the program
// stays responsive. A reader holds a shared lock that keeps the plug-in's jobs out, so a program opens it only
// for the time of a search and closes it (Close or destruction) before it waits for anything else.
#pragma once

#include "index/estraier_api.h"
#include "index/index_open_failure.h"

class CIndexReader {
 public:
  // Opens the database directory path (system code page) as a reader that does not wait for a lock. Get() is null
  // when that failed; Failure() and ErrorCode() tell why.
  CIndexReader(const CEstraierApi& api, const char* path);
  ~CIndexReader() { Close(); }
  CIndexReader(const CIndexReader&) = delete;
  CIndexReader& operator=(const CIndexReader&) = delete;

  ESTDB* Get() const { return m_db; }
  // The library's error code of a failed open (0 once open).
  int ErrorCode() const { return m_errorCode; }
  IndexOpenFailure Failure() const { return ClassifyOpenError(m_errorCode); }
  // The library's own text for the error of a failed open; never null.
  const char* ErrorText() const;
  // Closes the database and gives up its lock; Get() is null afterwards.
  void Close();

  // The open mode: a reader that fails at once with a lock failure instead of waiting.
  static constexpr int kOpenMode = ESTDBREADER | ESTDBLCKNB;

 private:
  const CEstraierApi& m_api;
  int m_errorCode = 0;
  ESTDB* m_db = nullptr;
};
