// The link table and the library's databases: the records of a document, and a reader's way to the table of an open
// index (only where the database says its writers keep one).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "index/conversation_link_table.h"
#include "index/estraier_api.h"

// Whether the database db says that its writers keep the link table (its meta data kLinkTableMetaName).
bool KeepsLinkTable(const CEstraierApi& api, ESTDB* db);

// The attribute whose value a record of kind is filed under.
const char* LinkAttributeOf(LinkKind kind);

// The table of the database db, open for reading in folder (system code page); nothing when the database keeps none
// or the table is not sound (then the library's attribute searches find the links).
std::optional<CLinkTableReader> LinkTableOfIndex(const CEstraierApi& api, ESTDB* db, const std::string& folder);

// Appends the records of the stored document id (its conversation attributes) to records.
void AddLinkRecordsOf(const CEstraierApi& api, ESTDOC* document, int id, std::vector<LinkRecord>& records);
