/*
 * Tracks the volume's free space over a job and estimates what the rest of it needs.
 */
#include "index/volume_watch.h"

CVolumeWatch::CVolumeWatch(std::optional<std::uint64_t> freeBytes) : m_start(freeBytes), m_free(freeBytes) {}

bool CVolumeWatch::CountText(std::uint64_t textBytes) {
  m_textSinceCheck += textBytes;
  if (m_textSinceCheck < kCheckEveryTextBytes) return false;
  m_textSinceCheck = 0;
  return true;
}

void CVolumeWatch::Observe(std::optional<std::uint64_t> freeBytes, unsigned storedMessages) {
  if (!m_start) m_start = freeBytes;
  m_free = freeBytes;
  m_stored = storedMessages;
}

std::uint64_t CVolumeWatch::NeededBytes(unsigned messagesLeft) const {
  std::uint64_t growth = 0;
  if (m_start && m_free && *m_start > *m_free && m_stored != 0) {
    // From 100 to 90 bytes free over 3 messages: (10 + 2) / 3 = 4 bytes each, rounded up, so 5
    // messages left need 20 plus kStopMarginBytes.
    const std::uint64_t perMessage = (*m_start - *m_free + m_stored - 1) / m_stored;
    growth = perMessage * messagesLeft;
  }
  return growth + kStopMarginBytes;
}
