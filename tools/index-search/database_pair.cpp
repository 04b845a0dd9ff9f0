#include "database_pair.h"

#include "index/index_files.h"
#include "index/index_path.h"

namespace corvidex_search {

bool NoDatabaseThere(int errorCode, const std::string& path) {
  return errorCode == kEstErrorIo || (errorCode == kEstErrorDatabase && FolderIsEmpty(path));
}

IndexOpenFailure PairOpenFailure::Kind() const {
  return NoDatabaseThere(errorCode, path) ? IndexOpenFailure::kOther : ClassifyOpenError(errorCode);
}

CDatabasePairReader::CDatabasePairReader(const CEstraierApi& api, const std::string& indexPath)
    : m_indexPath(indexPath), m_recentPath(RecentIndexPath(indexPath)) {
  m_index.emplace(api, m_indexPath.c_str());
  const int indexError = m_index->ErrorCode();
  if (!m_index->Get()) {
    m_index.reset();
    if (!NoDatabaseThere(indexError, m_indexPath)) {
      m_failure = PairOpenFailure{HitDatabase::kIndex, indexError, m_indexPath};
      return;
    }
  }
  // Without its folder the library is not asked at all, so that a search without quiet updates costs what it
  // always did.
  if (FolderExists(m_recentPath)) {
    m_recent.emplace(api, m_recentPath.c_str());
    const int recentError = m_recent->ErrorCode();
    if (!m_recent->Get()) {
      m_recent.reset();
      // A folder without a database yet (the plug-in's writer is creating it) is no recent database either.
      if (!NoDatabaseThere(recentError, m_recentPath)) {
        m_index.reset();
        m_failure = PairOpenFailure{HitDatabase::kRecent, recentError, m_recentPath};
        return;
      }
    }
  }
  if (!m_index && !m_recent) m_failure = PairOpenFailure{HitDatabase::kIndex, indexError, m_indexPath};
}

DatabasePair CDatabasePairReader::Get() const {
  return DatabasePair{m_index ? m_index->Get() : nullptr, m_recent ? m_recent->Get() : nullptr};
}

const std::string& CDatabasePairReader::PathOf(HitDatabase database) const {
  return database == HitDatabase::kRecent ? m_recentPath : m_indexPath;
}

}  // namespace corvidex_search
