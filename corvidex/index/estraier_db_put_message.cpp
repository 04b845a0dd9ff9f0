// Storing one mail message as one document of the index.
#include <string>

#include "index/estraier_db.h"
#include "index/estraier_objects.h"
#include "index/library_time.h"
#include "index/message_document.h"
#include "mail/mail_message.h"

bool CEstraierDb::PutMessage(const char* path, const char* text, const char* stamp) {
  if (!m_loaded) return false;
  if (!path) path = "";
  if (!text) text = "";
  const CMailMessage message(text);

  CORVIDEX_TIME_LIBRARY;  // parsing was the plug-in's own; making and storing the document is the library's
  CEstDocument document(*m_table, m_table->est_doc_new());
  // Without a document there is nothing to store; the caller learns it as for a message without a body.
  if (!document.Get()) return false;

  // The size is the byte length of the UTF-8 text received, not a count of characters.
  AddMessageAttributes(*m_table, document.Get(), path, std::char_traits<char>::length(text));
  AddHeaderAttributes(*m_table, document.Get(), message.Headers());
  if (stamp) m_table->est_doc_add_attr(document.Get(), kSourceStampAttribute, stamp);

  if (!message.Body()) return false;
  // The whole body in one piece, line ends, boundaries and encoded parts included.
  m_table->est_doc_add_text(document.Get(), message.Body());
  if (m_db) m_table->est_db_put_doc(m_db, document.Get(), ESTPDCLEAN);
  return true;
}
