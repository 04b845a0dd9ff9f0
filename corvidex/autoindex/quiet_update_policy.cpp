#include "autoindex/quiet_update_policy.h"

namespace {

// Whether the tick count at now has reached at (unsigned arithmetic survives the clock's wrap).
bool Reached(unsigned now, unsigned at) { return now - at <= 0x7FFFFFFFu; }

}  // namespace

CQuietUpdatePolicy::Step CQuietUpdatePolicy::Observe(const ClientObservation& client) {
  if (!m_watching || client.folder != m_folder) {
    // The folder the user opened (the one on screen when the client started counts as opened).
    m_watching = true;
    m_folder = client.folder;
    m_count = client.messageCount;
    m_visit = !m_folder.empty();
    m_relist = m_tail = false;
    m_folderChanged = true;
    m_retryPending = false;
  } else if (client.messageCount > m_count) {
    m_count = client.messageCount;
    m_tail = true;  // new mail in the folder on screen
  } else if (client.messageCount < m_count) {
    m_count = client.messageCount;
    m_relist = true;  // messages deleted or moved out of it
  }
  if (client.communicating) {
    m_wasCommunicating = true;
    return Step::kWatch;
  }
  if (m_wasCommunicating) {
    // A send or receive ended: what it brought may be in this folder without a change of count the timer saw.
    m_wasCommunicating = false;
    m_tail = !m_folder.empty();
  }
  if (m_folder.empty() || !client.mainWindowEnabled || client.idleMilliseconds < kIdleMilliseconds) return Step::kWatch;
  if (m_retryPending && !Reached(client.now, m_retryAt)) return Step::kWatch;
  m_retryPending = false;
  return Step::kWork;
}

CQuietUpdatePolicy::Work CQuietUpdatePolicy::Next() const {
  if (m_visit) return Work::kVisit;
  if (m_relist) return Work::kRelist;
  if (m_tail) return Work::kTail;
  return Work::kNone;
}

void CQuietUpdatePolicy::Take(Work work) {
  switch (work) {
    case Work::kVisit:
      m_visit = false;
      [[fallthrough]];
    case Work::kRelist:
      m_relist = false;
      [[fallthrough]];
    case Work::kTail:
      m_tail = false;
      break;
    case Work::kNone:
      break;
  }
}

bool CQuietUpdatePolicy::TakeFolderChange() {
  const bool changed = m_folderChanged;
  m_folderChanged = false;
  return changed;
}

void CQuietUpdatePolicy::Failed(unsigned now, unsigned retryAfter) {
  m_visit = !m_folder.empty();
  m_retryPending = true;
  m_retryAt = now + retryAfter;
}

bool CQuietUpdatePolicy::MergeDue(const ClientObservation& client, bool busy, int recentDocuments,
                                  unsigned sinceRecentChange, unsigned notBefore) const {
  if (recentDocuments <= 0 || busy || Needed() || !client.mainWindowEnabled || client.communicating) return false;
  if (!Reached(client.now, notBefore)) return false;  // a failed merge waits
  if (recentDocuments >= kMergeDocuments) return client.idleMilliseconds >= kIdleMilliseconds;
  return client.idleMilliseconds >= kMergeIdleMilliseconds && sinceRecentChange >= kMergeIdleMilliseconds;
}
