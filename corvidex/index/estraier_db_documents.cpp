// Documents read and written whole: the stuck URI a failed write leaves, and copying documents as they are into a
// database made anew.
#include <cstring>
#include <string>

#include "index/estraier_db.h"
#include "index/estraier_objects.h"

namespace {
constexpr const char* kUriScheme = "cvdx:";
constexpr const char kIdLine[] = "@id=";
}  // namespace

bool CEstraierDb::IsUriStuck(const char* path) {
  if (!m_db || !path) return false;
  const std::string uri = std::string(kUriScheme) + path;
  const int id = m_table->est_db_uri_to_id(m_db, uri.c_str());
  // No document at all, or one that another put was given the id of after a repair: either way no put of this
  // URI can replace what it maps to.
  return id > 0 && UriOfDocument(id) != uri;
}

std::string CEstraierDb::UriOfDocument(int id) {
  if (!m_db || id <= 0) return {};
  char* stored = m_table->est_db_get_doc_attr(m_db, id, "@uri");
  if (!stored) return {};
  std::string uri = stored;
  m_table->free(stored);
  return uri;
}

bool CEstraierDb::BeginIteration() { return m_db && m_table->est_db_iter_init(m_db, nullptr) != 0; }

int CEstraierDb::NextDocumentId() { return m_db ? m_table->est_db_iter_next(m_db) : -1; }

std::string CEstraierDb::DocumentDraft(int id) {
  if (!m_db) return {};
  CEstDocument document(*m_table, m_table->est_db_get_doc(m_db, id, 0));
  if (!document.Get()) return {};
  char* dumped = m_table->est_doc_dump_draft(document.Get());
  if (!dumped) return {};
  std::string draft = dumped;
  m_table->free(dumped);
  // The attribute lines come first, sorted by name, up to the empty line; "@id" is one of them.
  for (std::size_t line = 0; line < draft.size() && draft[line] != '\n';) {
    const std::size_t end = draft.find('\n', line);
    if (draft.compare(line, sizeof kIdLine - 1, kIdLine) == 0) {
      draft.erase(line, end == std::string::npos ? std::string::npos : end - line + 1);
      break;
    }
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return draft;
}

CEstraierDb::PutResult CEstraierDb::PutDraft(const std::string& draft) {
  if (!m_db) return PutResult::kSkipped;
  CEstDocument document(*m_table, m_table->est_doc_new_from_draft(draft.c_str()));
  if (!document.Get()) return PutResult::kSkipped;
  return PutDocument(document.Get());
}
