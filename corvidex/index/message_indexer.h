// How the index job stores one message: every time, or only when its document was not made from the same text in
// the same way.
#pragma once

#include <string>
#include <string_view>

#include "index/document_format.h"
#include "index/estraier_db.h"

// With skipping off, every message is put as it always was and its document carries nothing more. With skipping
// on, every document put carries a source stamp (kSourceStampAttribute): the document format (what shapes a
// document from a text: the parser and its settings) and the MD5 of the message's raw text as the client gave it.
// A message whose document holds the same stamp is neither parsed nor put again; any other is put again, and
// when it no longer makes a document (no body, an empty text) its old document is removed, so that none is left
// stale.
class CMessageIndexer {
 public:
  enum class Outcome {
    kStored,     // its document was put
    kUnchanged,  // its document was made from the same text in the same way: nothing was done
    kRemoved,    // it makes no document any more (no body, an empty text): an old one was removed
    kSkipped,    // it makes no document (skipping off: nothing was done)
    kRefused,    // the library refused its document (an old one was removed when skipping)
    kFailed,     // the database failed: nothing more can be stored
  };

  CMessageIndexer(CEstraierDb& db, bool skipUnchanged, DocumentFormat format)
      : m_db(db), m_skipUnchanged(skipUnchanged), m_format(format) {}

  // What reads the attached files that no built-in reader knows, in kDecodedWithFiles (not owned; null: none).
  void SetExternalReader(IExternalAttachmentReader* reader) { m_files.external = reader; }

  // The index held no document when the job began (a first index): no message given to this indexer has a document
  // yet, so it is stored without the lookups of its URI that skipping would make otherwise, each of which would miss.
  // Documents still carry their stamps.
  void AssumeNoneStored() { m_noneStored = true; }

  // path: the message path in UTF-8. rawText: the client's text of the message (what the stamp digests, and what
  // a decoded document is read from). utf8Text(): the text of an undecoded document, NUL-terminated UTF-8 (null
  // when it cannot be had); asked for only when such a document is made.
  template <class MakeText>
  Outcome Index(const char* path, std::string_view rawText, MakeText&& utf8Text) {
    using PutResult = CEstraierDb::PutResult;
    if (!m_skipUnchanged) {
      if (rawText.empty()) return Outcome::kSkipped;
      return FromPut(Put(path, rawText, utf8Text, nullptr));
    }
    const std::string stamp = Stamp(rawText);
    if (!m_noneStored && m_db.StoredSourceStamp(path) == stamp) return Outcome::kUnchanged;
    const PutResult put = rawText.empty() ? PutResult::kSkipped : Put(path, rawText, utf8Text, stamp.c_str());
    if (put == PutResult::kStored || put == PutResult::kFailed) return FromPut(put);
    // The message makes no document now: none made from an older text may stay.
    if (!m_noneStored) m_db.RemoveMessage(path);
    return put == PutResult::kRefused ? Outcome::kRefused : Outcome::kRemoved;
  }

  // The stamp of a document made from rawText: the name of the document format ("plain1" undecoded, "mime1"
  // decoded, "mime1+attachments1" decoded with files read when the message has any (HasAttachedFiles; one without
  // any makes the same document as "mime1", so that turning files on stores again only messages with files), with
  // "+threads1" after it when the database keeps conversation links (KeepConversationLinks): a new name for every
  // change of what a document holds for the same text), ':' and the MD5 of rawText in hexadecimal.
  std::string Stamp(std::string_view rawText) const;

 private:
  template <class MakeText>
  CEstraierDb::PutResult Put(const char* path, std::string_view rawText, MakeText& utf8Text, const char* stamp) {
    if (m_format == DocumentFormat::kDecoded) return m_db.PutDecodedMessage(path, rawText, stamp);
    if (m_format == DocumentFormat::kDecodedWithFiles) return m_db.PutDecodedMessage(path, rawText, stamp, &m_files);
    const char* text = utf8Text();
    return text ? m_db.PutMessage(path, text, stamp) : CEstraierDb::PutResult::kSkipped;
  }
  static Outcome FromPut(CEstraierDb::PutResult put);

  CEstraierDb& m_db;
  bool m_skipUnchanged;
  DocumentFormat m_format;
  AttachmentReading m_files;
  bool m_noneStored = false;
};
