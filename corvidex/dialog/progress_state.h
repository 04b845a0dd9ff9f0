// What the progress dialog shows, kept by the job as it works and handed to the controls at the screen's pace.
#pragma once

#include <string>

// The dialog's controls as the progress state sees them. Each call changes what a person sees.
class IProgressControls {
 public:
  virtual void ShowCaption(const char* text) = 0;
  virtual void ShowStatusText(const char* text) = 0;
  virtual void ShowRange(unsigned high) = 0;  // the bar runs from 0 to high
  virtual void ShowPosition(int position) = 0;

 protected:
  ~IProgressControls() = default;
};

// The caption, status text, range and position of the bar as the job last set them, and what the controls show.
// Setting is cheap (no window is touched); PushTo hands the controls only what differs from what they show, so a
// job may set its state for every message and push it a few dozen times a second.
class CProgressState {
 public:
  void SetCaption(const char* text);
  void SetStatusText(const char* text);
  // The bar runs from 0 to the low 16 bits of count, as the control's 16-bit range takes it. The next push sends
  // the range and the position even when they are the ones shown.
  void SetRange(unsigned count);
  // Clamped to the range, as the control clamps it.
  void SetPosition(int position);
  void SetStep(int step);
  // Advances the position by the step; past the end of the range it starts over from the beginning, as the
  // control's own step does.
  void Step();

  int Position() const { return m_position; }
  unsigned RangeHigh() const { return m_high; }
  const std::string& StatusText() const { return m_status; }

  // Shows on controls what they do not show yet: caption, status text, range, then the position.
  void PushTo(IProgressControls& controls);
  // New controls (a new dialog) show the dialog template's state: its caption, no status text, range 0 to 10,
  // position 0. The job's state is reset to the same.
  void Reset();

 private:
  static constexpr unsigned kTemplateRangeHigh = 10;

  std::string m_caption;
  std::string m_status;
  unsigned m_high = kTemplateRangeHigh;
  int m_position = 0;
  int m_step = 10;  // the control's default step
  bool m_captionSet = false;
  bool m_rangeSet = false;  // set since the last push

  // What the controls show; a caption not shown yet is told apart from an empty one.
  std::string m_shownCaption;
  std::string m_shownStatus;
  unsigned m_shownHigh = kTemplateRangeHigh;
  int m_shownPosition = 0;
  bool m_captionShown = false;
};

// When the job's state is next pushed: when a period of the job's own time has passed since the last push. The
// period is the pace's shortest period, or longer where pushes are slow: costFactor times what the last push took,
// so that the controls never take more than about 1/costFactor of the job's time. Times are milliseconds of a
// clock that wraps (a tick count); differences survive the wrap.
class CPushPacer {
 public:
  CPushPacer(unsigned periodMilliseconds, unsigned costFactor)
      : m_shortestPeriod(periodMilliseconds), m_costFactor(costFactor), m_period(periodMilliseconds) {}

  bool IsDue(unsigned now) const { return m_due || now - m_last >= m_period; }
  // The state was pushed at now, which took pushMilliseconds: the next period starts.
  void Pushed(unsigned now, double pushMilliseconds) {
    const double byCost = pushMilliseconds * m_costFactor;
    m_period = byCost > m_shortestPeriod ? static_cast<unsigned>(byCost) : m_shortestPeriod;
    Restart(now);
  }
  // The job resumed after the dialog had the thread: that time was not the job's, the period starts anew at now.
  void Restart(unsigned now) {
    m_last = now;
    m_due = false;
  }
  // The next check finds a push due (a new job shows its first state at once).
  void MakeDue() { m_due = true; }
  unsigned Period() const { return m_period; }

 private:
  unsigned m_shortestPeriod;
  unsigned m_costFactor;
  unsigned m_period;
  unsigned m_last = 0;
  bool m_due = true;
};
