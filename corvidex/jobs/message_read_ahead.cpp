/*
 * Next hands out messages from the buffered run and calls ReadRun only when the run is used up.
 * ReadRun continues the client's enumeration from the saved cursor, copies each text and gives the
 * client's buffer back at once.
 */
#include "jobs/message_read_ahead.h"

#include <windows.h>

#include "corvidex.h"
#include "jobs/job_constants.h"
#include "jobs/job_stats.h"
#include "plugin_module.h"

void CMessageReadAhead::ReadRun() {
  CORVIDEX_TIME_CLIENT;
  m_count = m_next = 0;
  std::size_t bytes = 0;
  // The first message is read even when a yield is already due, so Next returns null only at the
  // folder's end.
  while (!m_ended && m_count < kMessages && bytes < kBytes && (m_count == 0 || !m_yieldIsDue())) {
    m_cursor = g_edmax.EDA_GetNextMessagePath(m_started ? m_cursor : -1, m_path, 0);
    m_started = true;
    if (m_cursor == -1) {
      m_ended = true;
      break;
    }
    m_path[kEdmaxPathBufferSize - 1] = '\0';
    if (m_run.size() <= m_count) m_run.resize(m_count + 1);
    AheadMessage& message = m_run[m_count++];
    message.path.assign(m_path);
    message.cursor = m_cursor;
    const char* text = g_edmax.EDA_GetMessage(m_path);
    message.read = text != nullptr;
    message.text.clear();
    if (text) {
      message.text.assign(text);
      bytes += message.text.size();
      g_edmax.EDA_ReleaseEdmaxBuffer();
    }
  }
}

const AheadMessage* CMessageReadAhead::Next() {
  if (m_next == m_count) ReadRun();
  return m_next < m_count ? &m_run[m_next++] : nullptr;
}
