#include "autoindex/quiet_update_policy.h"

void CQuietUpdatePolicy::StartOver() {
  m_passNeeded = !m_folder.empty();
  m_restarted = true;
  m_retryPending = false;
}

void CQuietUpdatePolicy::Restart() { StartOver(); }

CQuietUpdatePolicy::Step CQuietUpdatePolicy::Observe(const ClientObservation& client) {
  if (!m_watching || client.folder != m_folder) {
    // The folder the user opened (the one on screen when the client started counts as opened).
    m_watching = true;
    m_folder = client.folder;
    m_count = client.messageCount;
    StartOver();
  } else if (client.messageCount != m_count) {
    // Mail arrived in the folder on screen, or messages were deleted or moved out of it.
    m_count = client.messageCount;
    StartOver();
  }
  if (client.communicating) {
    m_wasCommunicating = true;
    return Step::kWatch;
  }
  if (m_wasCommunicating) {
    // A send or receive ended: what it brought may be in this folder without changing the count the timer saw.
    m_wasCommunicating = false;
    StartOver();
  }
  if (!m_passNeeded || !client.mainWindowEnabled || client.idleMilliseconds < kIdleMilliseconds) return Step::kWatch;
  // Unsigned arithmetic survives the clock's wrap.
  if (m_retryPending && client.now - m_retryAt > 0x7FFFFFFFu) return Step::kWatch;
  m_retryPending = false;
  return Step::kWork;
}

bool CQuietUpdatePolicy::TakeRestart() {
  const bool restarted = m_restarted;
  m_restarted = false;
  return restarted;
}

void CQuietUpdatePolicy::PassFinished() { m_passNeeded = false; }

void CQuietUpdatePolicy::PassFailed(unsigned now, unsigned retryAfter) {
  m_restarted = true;
  m_passNeeded = true;
  m_retryPending = true;
  m_retryAt = now + retryAfter;
}

bool CQuietUpdatePolicy::MergeDue(const ClientObservation& client, int recentDocuments, unsigned notBefore) const {
  if (recentDocuments <= 0 || m_passNeeded || !client.mainWindowEnabled || client.communicating) return false;
  if (client.now - notBefore > 0x7FFFFFFFu) return false;  // notBefore is still ahead (the clock may wrap)
  const unsigned idleNeeded = recentDocuments >= kMergeDocuments ? kIdleMilliseconds : kMergeIdleMilliseconds;
  return client.idleMilliseconds >= idleNeeded;
}
