// What the library keeps of replaced and removed documents and of its table of URIs: documents removed without
// cleaning their words (still found by phrases until an optimisation), edits of a document whose texts a put
// repeats, and the walk over the documents in the byte order of their URIs.
#include <algorithm>

#include "document.h"
#include "document_store.h"
#include "record_log.h"

namespace estraier_standin {

const DocumentLocation* DocumentStore::FindUncleaned(int id) const {
  auto found = std::lower_bound(uncleaned_.begin(), uncleaned_.end(), id,
                                [](const DocumentLocation& location, int wanted) { return location.id < wanted; });
  return found == uncleaned_.end() || found->id != id ? nullptr : &*found;
}

void DocumentStore::KeepUncleaned(const DocumentLocation& location) {
  auto at = std::lower_bound(uncleaned_.begin(), uncleaned_.end(), location.id,
                             [](const DocumentLocation& kept, int wanted) { return kept.id < wanted; });
  uncleaned_.insert(at, location);
}

std::vector<int> DocumentStore::UncleanedIds() const {
  std::vector<int> ids;
  ids.reserve(uncleaned_.size());
  for (const auto& location : uncleaned_) ids.push_back(location.id);
  return ids;
}

std::vector<int> DocumentStore::IdsInUriOrder(const std::string* after) const {
  // Every URI is read from its record: a walk over all documents, which only a rebuild or a merge makes.
  std::vector<std::pair<std::string, int>> uris;
  uris.reserve(liveCount_);
  for (const auto& location : locations_) {
    if (location.size == 0) continue;
    if (auto uri = Attribute(location.id, "@uri")) uris.emplace_back(std::move(*uri), location.id);
  }
  // The library's table of URIs holds a stuck URI too.
  for (const auto& entry : stuck_.entries()) uris.emplace_back(entry.uri, entry.id);
  std::sort(uris.begin(), uris.end());
  std::vector<int> ids;
  ids.reserve(uris.size());
  for (const auto& [uri, id] : uris) {
    if (!after || uri > *after) ids.push_back(id);
  }
  return ids;
}

int DocumentStore::Edit(int id, std::map<std::string, std::string> attrs) {
  ESTDOC old;
  if (!Read(id, old)) return 0;
  attrs["@id"] = std::to_string(id);
  const std::string payload = EncodeDocument(attrs, old.texts.items, old.hiddenTexts);
  auto* location = const_cast<DocumentLocation*>(Find(id));
  const uint32_t size = static_cast<uint32_t>(kRecordHeaderSize + payload.size());
  liveBytes_ = liveBytes_ - location->size + size;
  deadBytes_ += location->size;
  location->offset = logSize();
  location->size = size;
  if (cachedId_ == id) cachedId_ = 0;
  AppendRecord(pending_, RecordKind::Document, static_cast<uint32_t>(id), payload);
  WritePendingWhenLarge();
  return writeFailed_ ? 0 : id;
}

}  // namespace estraier_standin
