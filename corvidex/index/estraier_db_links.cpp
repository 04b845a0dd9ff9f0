// The index's link table from the writer's side: made when a database begins to keep it, fed by every put, sorted
// at the close.
#include <vector>

#include "index/estraier_db.h"
#include "index/estraier_objects.h"
#include "index/link_table_of_index.h"
#include "log/diagnostic_log.h"

bool CEstraierDb::OpenLinkTable(const std::string& folder) {
  if (!KeepsLinkTable(*m_table, m_db) || !LinkTableIsSound(folder)) {
    // A database that kept no table, or lost it: the table is made of the documents there are (none in a new one).
    std::vector<LinkRecord> records;
    bool counted = true;
    if (m_table->est_db_doc_num(m_db) > 0) {
      counted = m_table->est_db_iter_init(m_db, nullptr) != 0;
      int id = 0;
      while (counted && (id = m_table->est_db_iter_next(m_db)) > 0) {
        CEstDocument document(*m_table, m_table->est_db_get_doc(m_db, id, ESTGDNOTEXT | ESTGDNOKWD));
        if (document.Get()) AddLinkRecordsOf(*m_table, document.Get(), id, records);
      }
      if (id < 0) counted = false;  // the walk failed part way: a table of part of the documents would mislead
    }
    if (!counted || !WriteLinkTable(folder, std::move(records))) {
      // The database stops saying it keeps a table: readers must not trust one that is out of date.
      m_table->est_db_add_meta(m_db, kLinkTableMetaName, nullptr);
      LogDiagnostic("the conversation link table could not be made; attribute indexes are used: " + folder);
      return false;
    }
    m_table->est_db_add_meta(m_db, kLinkTableMetaName, kLinkTableMetaValue);
  }
  m_linkJournal = std::make_unique<CLinkJournal>(folder);
  return true;
}

void CEstraierDb::FileLinks(int id, ESTDOC* document) {
  if (!m_linkJournal || id <= 0) return;
  std::vector<LinkRecord> records;
  AddLinkRecordsOf(*m_table, document, id, records);
  m_linkJournal->Append(records);  // a failure is seen at the close
}

void CEstraierDb::FileLinksOf(int id) {
  if (!m_linkJournal || !m_db || id <= 0) return;
  CEstDocument document(*m_table, m_table->est_db_get_doc(m_db, id, ESTGDNOTEXT | ESTGDNOKWD));
  if (document.Get()) FileLinks(id, document.Get());
}

void CEstraierDb::CommitLinkTable() {
  if (!m_linkJournal) return;
  const bool failed = m_linkJournal->Failed();
  m_linkJournal.reset();
  if (failed) {
    // Documents were stored whose links are not filed: the table is counted anew at the next writer's open.
    m_table->est_db_add_meta(m_db, kLinkTableMetaName, nullptr);
    LogDiagnostic("the conversation link journal could not be written; the table is made anew next time: " + m_folder);
  }
  if (!CommitLinkJournal(m_folder)) {
    LogDiagnostic("the conversation link journal is left to sort into the table next time: " + m_folder);
  }
}
