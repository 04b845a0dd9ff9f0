// Storing one mail message as a document of what a person reads in it: MIME structure and encodings decoded.
#include <string>

#include "index/conversation_attributes.h"
#include "index/estraier_db.h"
#include "index/estraier_objects.h"
#include "index/library_time.h"
#include "index/message_document.h"
#include "log/diagnostic_log.h"
#include "mail/mime_message.h"

CEstraierDb::PutResult CEstraierDb::PutDecodedMessage(const char* path, std::string_view raw, const char* stamp,
                                                      const AttachmentReading* files) {
  if (!m_loaded) return PutResult::kSkipped;
  if (!path) path = "";
  const DecodedMessage message = ReadMimeMessage(raw, files);
  for (const std::string& note : message.notes) LogDiagnostic(std::string(path) + ": " + note);
  if (!message.hasBody) return PutResult::kSkipped;

  CORVIDEX_TIME_LIBRARY;  // reading the message was the plug-in's own; making and storing the document is the library's
  CEstDocument document(*m_table, m_table->est_doc_new());
  if (!document.Get()) return PutResult::kSkipped;
  AddMessageAttributes(*m_table, document.Get(), path, raw.size());
  AddHeaderAttributes(*m_table, document.Get(), message.headers);
  if (stamp) m_table->est_doc_add_attr(document.Get(), kSourceStampAttribute, stamp);
  if (m_conversationLinks) AddConversationAttributes(*m_table, document.Get(), ConversationLinksOf(message.headers));
  m_table->est_doc_add_text(document.Get(), message.text.c_str());
  AddAttachedFiles(*m_table, document.Get(), message.files);
  for (const std::string& hidden : message.hiddenTexts) {
    m_table->est_doc_add_hidden_text(document.Get(), hidden.c_str());
  }
  return PutDocument(document.Get());
}
