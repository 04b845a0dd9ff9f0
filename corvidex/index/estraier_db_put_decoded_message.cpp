// Storing one mail message as a document of what a person reads in it: MIME structure and encodings decoded.
#include <string>

#include "index/estraier_db.h"
#include "index/estraier_objects.h"
#include "index/message_document.h"
#include "log/diagnostic_log.h"
#include "mail/mime_message.h"

CEstraierDb::PutResult CEstraierDb::PutDecodedMessage(const char* path, std::string_view raw) {
  if (!m_loaded) return PutResult::kSkipped;
  if (!path) path = "";
  const DecodedMessage message = ReadMimeMessage(raw);
  for (const std::string& note : message.notes) LogDiagnostic(std::string(path) + ": " + note);
  if (!message.hasBody) return PutResult::kSkipped;

  CEstDocument document(*m_table, m_table->est_doc_new());
  if (!document.Get()) return PutResult::kSkipped;
  AddMessageAttributes(*m_table, document.Get(), path, raw.size());
  AddHeaderAttributes(*m_table, document.Get(), message.headers);
  m_table->est_doc_add_text(document.Get(), message.text.c_str());
  for (const std::string& hidden : message.hiddenTexts) {
    m_table->est_doc_add_hidden_text(document.Get(), hidden.c_str());
  }
  return StoreDocument(document.Get());
}
