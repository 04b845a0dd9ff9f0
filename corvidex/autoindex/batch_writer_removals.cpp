// The writer's removals: the documents of messages gone from the folder, found without a text read (the purge's rule
// for one folder), removed from the recent database and from the index.
#include <string_view>

#include "autoindex/batch_writer.h"
#include "autoindex/folder_removals.h"
#include "index/index_census.h"

void CBatchWriter::FindAbsent(const UpdateBatch& batch, std::vector<std::string>& recentUris,
                              std::vector<std::string>& indexUris) {
  if (batch.folderUtf8.empty()) return;  // without the folder's name no document can be told to be in it
  CPresentMessages present(batch.paths);
  for (const std::string& path : batch.storedSince) present.Add(path);
  // The folder's own messages: the prefix ends with the separator of a message path, so that subfolders and
  // siblings with longer names are not searched at all.
  const std::string prefix = batch.folderUtf8 + ":";
  for (CEstraierDb* db : {&m_recent, &m_index}) {
    std::vector<std::string>& uris = db == &m_recent ? recentUris : indexUris;
    int count = 0;
    int* ids = db->SearchFolder(prefix.c_str(), &count);
    for (int i = 0; ids && i < count; ++i) {
      char* uri = db->GetDocUri(ids[i]);
      if (!uri) continue;  // removed or replaced since the last optimisation
      const std::string_view text(uri);
      if (IsMessageOfFolder(text, batch.folderUtf8) && !present.Contains(text.substr(5))) uris.emplace_back(text);
      db->FreeMemory(uri);
    }
    db->FreeMemory(ids);
  }
}

void CBatchWriter::Remove(const std::vector<std::string>& recentUris, const std::vector<std::string>& indexUris,
                          Outcome& outcome) {
  if (!recentUris.empty()) {
    if (!OpenRecentWriter(outcome)) return;
    for (const std::string& uri : recentUris) {
      if (const int id = m_recent.IdOfUri(uri.c_str())) {
        m_recent.RemoveDoc(id);
        ++outcome.removed;
      }
    }
  }
  if (!indexUris.empty()) RemoveFromIndex(indexUris, outcome);
}

void CBatchWriter::RemoveFromIndex(const std::vector<std::string>& uris, Outcome& outcome) {
  m_index.Close();  // the reader; the writer's lock is held only for the removals
  if (!OpenWaiting(m_index, m_indexPath, true, outcome)) return;
  CUncleanWriteMark mark(m_indexPath);
  for (const std::string& uri : uris) {
    if (const int id = m_index.IdOfUri(uri.c_str())) {
      // Without cleaning its words: the close has none to flush, which would hold readers off for seconds.
      m_index.RemoveDoc(id, false);
      ++outcome.removed;
    }
  }
  if (m_index.Close()) {
    mark.Clean();
  } else {
    Fail(outcome, Fault::kFailed, m_index.LastErrorCode());
  }
}
