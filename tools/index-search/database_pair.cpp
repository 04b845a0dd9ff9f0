#include "database_pair.h"

#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "index/index_files.h"
#include "index/index_path.h"
#include "index/link_table_of_index.h"

namespace corvidex_search {

namespace {

// Often enough that a search gets its turn between two bursts of the writer.
constexpr int kRetryPauseMilliseconds = 40;

void PauseBeforeRetry() {
#if defined(_WIN32)
  Sleep(kRetryPauseMilliseconds);
#else
  usleep(kRetryPauseMilliseconds * 1000);
#endif
}

}  // namespace

bool NoDatabaseThere(int errorCode, const std::string& path) {
  return errorCode == kEstErrorIo || (errorCode == kEstErrorDatabase && FolderIsEmpty(path));
}

IndexOpenFailure PairOpenFailure::Kind() const {
  return NoDatabaseThere(errorCode, path) ? IndexOpenFailure::kOther : ClassifyOpenError(errorCode);
}

CDatabasePairReader::CDatabasePairReader(const CEstraierApi& api, const std::string& indexPath,
                                         int busyRetryMilliseconds)
    : m_indexPath(indexPath), m_recentPath(RecentIndexPath(indexPath)) {
  const auto start = std::chrono::steady_clock::now();
  Open(api);
  while (m_failure && m_failure->Kind() == IndexOpenFailure::kBusy &&
         std::chrono::steady_clock::now() - start < std::chrono::milliseconds(busyRetryMilliseconds)) {
    PauseBeforeRetry();
    Open(api);
  }
}

void CDatabasePairReader::Open(const CEstraierApi& api) {
  m_failure.reset();
  m_indexLinks.reset();
  m_index.reset();
  m_recent.reset();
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
  if (m_index) m_indexLinks = LinkTableOfIndex(api, m_index->Get(), m_indexPath);
}

DatabasePair CDatabasePairReader::Get() const {
  return DatabasePair{m_index ? m_index->Get() : nullptr, m_recent ? m_recent->Get() : nullptr,
                      m_indexLinks ? &*m_indexLinks : nullptr};
}

const std::string& CDatabasePairReader::PathOf(HitDatabase database) const {
  return database == HitDatabase::kRecent ? m_recentPath : m_indexPath;
}

}  // namespace corvidex_search
