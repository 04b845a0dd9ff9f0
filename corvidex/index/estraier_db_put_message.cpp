// Storing one mail message as one document of the index.
#include <string>

#include "index/conversation_attributes.h"
#include "index/estraier_db.h"
#include "index/estraier_objects.h"
#include "index/library_time.h"
#include "index/message_document.h"
#include "mail/mail_message.h"

namespace {
// Whether a put that the library refused leaves the database able to store the next message: it refuses a document
// it finds invalid and stays sound; a fatal state, or a database, I/O, lock or access error, fails every later put.
bool IsDatabaseFailure(bool fatal, int errorCode) {
  if (fatal) return true;
  switch (errorCode) {
    case kEstErrorNone:
    case kEstErrorInvalid:
    case kEstErrorNoItem:
      return false;
    default:
      return true;
  }
}
}  // namespace

CEstraierDb::PutResult CEstraierDb::PutDocument(ESTDOC* document) {
  if (!m_db) return PutResult::kSkipped;
  if (m_table->est_db_put_doc(m_db, document, ESTPDCLEAN)) {
    m_putErrorCode = kEstErrorNone;
    if (m_linkJournal) FileLinks(m_table->est_doc_id(document), document);
    return PutResult::kStored;
  }
  m_putErrorCode = ErrorCode();
  return IsDatabaseFailure(IsFatal(), m_putErrorCode) ? PutResult::kFailed : PutResult::kRefused;
}

CEstraierDb::PutResult CEstraierDb::PutMessage(const char* path, const char* text, const char* stamp) {
  if (!m_loaded) return PutResult::kSkipped;
  if (!path) path = "";
  if (!text) text = "";
  const CMailMessage message(text);

  CORVIDEX_TIME_LIBRARY;  // parsing was the plug-in's own; making and storing the document is the library's
  CEstDocument document(*m_table, m_table->est_doc_new());
  // Without a document there is nothing to store; the caller learns it as for a message without a body.
  if (!document.Get()) return PutResult::kSkipped;

  // The size is the byte length of the UTF-8 text received, not a count of characters.
  AddMessageAttributes(*m_table, document.Get(), path, std::char_traits<char>::length(text));
  AddHeaderAttributes(*m_table, document.Get(), message.Headers());
  if (stamp) m_table->est_doc_add_attr(document.Get(), kSourceStampAttribute, stamp);
  if (m_conversationLinks) AddConversationAttributes(*m_table, document.Get(), ConversationLinksOf(message.Headers()));

  if (!message.Body()) return PutResult::kSkipped;
  // The whole body in one piece, line ends, boundaries and encoded parts included.
  m_table->est_doc_add_text(document.Get(), message.Body());
  return PutDocument(document.Get());
}
