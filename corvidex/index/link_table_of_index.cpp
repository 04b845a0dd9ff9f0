/*
 * Reads a database's meta data to see whether a link table is kept, loads that table's reader, and
 * turns a stored document's conversation attributes into link records.
 */
#include "index/link_table_of_index.h"

#include <cstring>

#include "index/conversation_attributes.h"

bool KeepsLinkTable(const CEstraierApi& api, ESTDB* db) {
  char* meta = db ? api.est_db_meta(db, kLinkTableMetaName) : nullptr;
  // Only an exact match of the meta value counts; a string the library returned is freed whichever
  // way the check went.
  const bool kept = meta && std::strcmp(meta, kLinkTableMetaValue) == 0;
  if (meta) api.free(meta);
  return kept;
}

const char* LinkAttributeOf(LinkKind kind) {
  switch (kind) {
    case LinkKind::kParent:
      return kConversationParentAttribute;
    case LinkKind::kRoot:
      return kConversationRootAttribute;
    default:
      return kConversationIdAttribute;
  }
}

std::optional<CLinkTableReader> LinkTableOfIndex(const CEstraierApi& api, ESTDB* db, const std::string& folder) {
  if (!KeepsLinkTable(api, db)) return {};
  return CLinkTableReader::Load(folder);
}

void AddLinkRecordsOf(const CEstraierApi& api, ESTDOC* document, int id, std::vector<LinkRecord>& records) {
  for (const LinkKind kind : {LinkKind::kId, LinkKind::kParent, LinkKind::kRoot}) {
    const char* value = api.est_doc_attr(document, LinkAttributeOf(kind));
    // A missing or empty attribute adds no record, so one document adds from zero to three
    // records.
    if (value && *value) records.push_back({LinkHashOf(value), static_cast<std::uint32_t>(id), kind});
  }
}
