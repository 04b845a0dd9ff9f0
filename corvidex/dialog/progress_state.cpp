#include "dialog/progress_state.h"

void CProgressState::SetCaption(const char* text) {
  m_caption = text ? text : "";
  m_captionSet = true;
}

void CProgressState::SetStatusText(const char* text) { m_status = text ? text : ""; }

void CProgressState::SetRange(unsigned count) {
  m_high = count & 0xFFFF;
  m_rangeSet = true;
  SetPosition(m_position);
}

void CProgressState::SetPosition(int position) {
  if (position < 0) position = 0;
  if (static_cast<unsigned>(position) > m_high) position = static_cast<int>(m_high);
  m_position = position;
}

void CProgressState::SetStep(int step) { m_step = step; }

void CProgressState::Step() {
  const long long next = static_cast<long long>(m_position) + m_step;
  if (next > static_cast<long long>(m_high)) {
    m_position = m_high == 0 ? 0 : static_cast<int>(next % m_high);
  } else {
    m_position = next < 0 ? 0 : static_cast<int>(next);
  }
}

void CProgressState::PushTo(IProgressControls& controls) {
  // The template's caption stays until the job sets one of its own.
  if (m_captionSet && (!m_captionShown || m_caption != m_shownCaption)) {
    controls.ShowCaption(m_caption.c_str());
    m_shownCaption = m_caption;
    m_captionShown = true;
  }
  if (m_status != m_shownStatus) {
    controls.ShowStatusText(m_status.c_str());
    m_shownStatus = m_status;
  }
  // A range set anew (the next folder) is sent even when it is the same: the bar starts again for the folder.
  if (m_rangeSet || m_high != m_shownHigh) {
    controls.ShowRange(m_high);
    m_shownHigh = m_high;
    m_rangeSet = false;
    // The control clamped its position into the new range; what it shows now is not known here for certain.
    m_shownPosition = -1;
  }
  if (m_position != m_shownPosition) {
    controls.ShowPosition(m_position);
    m_shownPosition = m_position;
  }
}

void CProgressState::Reset() { *this = CProgressState(); }
