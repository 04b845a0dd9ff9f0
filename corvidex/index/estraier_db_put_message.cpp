// Storing one mail message as one document of the index.
#include <string>

#include "index/estraier_db.h"
#include "index/estraier_objects.h"
#include "index/header_attribute_map.h"
#include "mail/mail_message.h"

namespace {
// The document's URI is this scheme followed directly by the message path: the purge job drops exactly these
// five bytes to get the path back, and the folder search looks for this scheme followed by the folder path.
constexpr const char* kUriScheme = "cvdx:";
constexpr const char* kMessageType = "message/rfc822";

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

CEstraierDb::PutResult CEstraierDb::PutMessage(const char* path, const char* text) {
  if (!m_loaded) return PutResult::kSkipped;
  if (!path) path = "";
  if (!text) text = "";
  const CMailMessage message(text);

  CEstDocument document(*m_table, m_table->est_doc_new());
  // Without a document there is nothing to store; the caller learns it as for a message without a body.
  if (!document.Get()) return PutResult::kSkipped;

  const std::string uri = std::string(kUriScheme) + path;
  m_table->est_doc_add_attr(document.Get(), "@uri", uri.c_str());
  m_table->est_doc_add_attr(document.Get(), "@type", kMessageType);
  // The size is the byte length of the UTF-8 text received, not a count of characters.
  const std::string size = std::to_string(std::char_traits<char>::length(text));
  m_table->est_doc_add_attr(document.Get(), "@size", size.c_str());
  AddHeaderAttributes(document.Get(), message);

  if (!message.Body()) return PutResult::kSkipped;
  // The whole body in one piece, line ends, boundaries and encoded parts included.
  m_table->est_doc_add_text(document.Get(), message.Body());
  if (!m_db) return PutResult::kSkipped;
  if (m_table->est_db_put_doc(m_db, document.Get(), ESTPDCLEAN)) return PutResult::kStored;
  return IsDatabaseFailure(IsFatal(), ErrorCode()) ? PutResult::kFailed : PutResult::kRefused;
}

void CEstraierDb::AddHeaderAttributes(ESTDOC* document, const CMailMessage& message) {
  // In table order (byte order of the names): of two fields whose names differ only in case, the one written last
  // gives the attribute, and each adds its own hidden text.
  for (const auto& [name, value] : message.Headers()) {
    const CHeaderAttributeMap::Row* row = CHeaderAttributeMap::Find(name.c_str());
    if (!row) continue;
    switch (row->kind) {
      case HeaderKind::Attribute:
        m_table->est_doc_add_attr(document, row->attributeName, value.c_str());
        break;
      case HeaderKind::AttributeAndHiddenText:
        m_table->est_doc_add_attr(document, row->attributeName, value.c_str());
        m_table->est_doc_add_hidden_text(document, value.c_str());
        break;
      case HeaderKind::Dates:
        m_table->est_doc_add_attr(document, "@cdate", value.c_str());
        m_table->est_doc_add_attr(document, "@mdate", value.c_str());
        break;
    }
  }
}
