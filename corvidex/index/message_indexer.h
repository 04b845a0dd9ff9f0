// How the index job stores one message: every time, or only when its document was not made from the same text in
// the same way.
#pragma once

#include <string>
#include <string_view>

#include "index/estraier_db.h"

// With skipping off, every message is put as it always was and its document carries nothing more. With skipping
// on, every document put carries a source stamp (kSourceStampAttribute): the document format (what shapes a
// document from a text: the parser and its settings) and the MD5 of the message's raw text as the client gave it.
// A message whose document holds the same stamp is neither parsed nor put again; any other is put again, and
// when it no longer makes a document (no body, an empty text) its old document is removed, so that none is left
// stale.
class CMessageIndexer {
 public:
  enum class Outcome { kStored, kUnchanged, kRemoved, kNotStored };

  // documentFormat names the way documents are made; it changes with every setting or version of the parser that
  // makes a different document from the same text. It must not hold ':'.
  CMessageIndexer(CEstraierDb& db, bool skipUnchanged, std::string_view documentFormat)
      : m_db(db), m_skipUnchanged(skipUnchanged), m_format(documentFormat) {}

  // path: the message path in UTF-8. rawText: the client's text of the message (what the stamp digests).
  // utf8Text(): the text to store, NUL-terminated UTF-8 (null when it cannot be had); asked for only when the
  // message is stored.
  template <class MakeText>
  Outcome Index(const char* path, std::string_view rawText, MakeText&& utf8Text) {
    if (!m_skipUnchanged) {
      if (rawText.empty()) return Outcome::kNotStored;
      return m_db.PutMessage(path, utf8Text()) ? Outcome::kStored : Outcome::kNotStored;
    }
    const std::string stamp = Stamp(rawText);
    if (m_db.StoredSourceStamp(path) == stamp) return Outcome::kUnchanged;
    const char* text = rawText.empty() ? nullptr : utf8Text();
    if (text && m_db.PutMessage(path, text, stamp.c_str())) return Outcome::kStored;
    m_db.RemoveMessage(path);
    return Outcome::kRemoved;
  }

  // The stamp of a document made from rawText: "<format>:<MD5 of rawText>".
  std::string Stamp(std::string_view rawText) const;

 private:
  CEstraierDb& m_db;
  bool m_skipUnchanged;
  std::string m_format;
};
