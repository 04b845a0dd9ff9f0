#include "index/link_table_of_index.h"

#include <cstring>

#include "index/conversation_attributes.h"

std::optional<CLinkTableReader> LinkTableOfIndex(const CEstraierApi& api, ESTDB* db, const std::string& folder) {
  if (!db) return {};
  char* meta = api.est_db_meta(db, kLinkTableMetaName);
  const bool kept = meta && std::strcmp(meta, kLinkTableMetaValue) == 0;
  if (meta) api.free(meta);
  if (!kept) return {};
  return CLinkTableReader::Load(folder);
}

void AddLinkRecordsOf(const CEstraierApi& api, ESTDOC* document, int id, std::vector<LinkRecord>& records) {
  static constexpr struct {
    const char* attribute;
    LinkKind kind;
  } kFiled[] = {{kConversationIdAttribute, LinkKind::kId},
                {kConversationParentAttribute, LinkKind::kParent},
                {kConversationRootAttribute, LinkKind::kRoot}};
  for (const auto& filed : kFiled) {
    const char* value = api.est_doc_attr(document, filed.attribute);
    if (value && *value) records.push_back({LinkHashOf(value), static_cast<std::uint32_t>(id), filed.kind});
  }
}
