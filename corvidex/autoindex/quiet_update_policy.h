// When the quiet updates work: the decisions of the client thread's timer, kept apart from the client's API so that
// they can be tested without it.
#pragma once

#include <string>

// What the timer saw of the client at one tick.
struct ClientObservation {
  std::string folder;             // ctxPath of the folder on screen (code page 932); empty: none (the root)
  int messageCount = 0;           // its message count
  bool communicating = false;     // the client sends or receives mail
  bool mainWindowEnabled = true;  // false while a modal dialog is up
  unsigned idleMilliseconds = 0;  // since the user's last keyboard or mouse input
  unsigned now = 0;               // milliseconds of a clock that only wraps after weeks (tick count)
};

// A folder needs a pass (every message read and its document brought up to date, the documents of gone messages
// removed) when it becomes the folder on screen, when its message count changes, and when a send or receive of the
// client ends. A pass runs only while the user has been idle for kIdleMilliseconds, no modal dialog is up and the
// client is not communicating; any of these stops it at once, and it resumes where it stopped, in the same folder
// with the same count. A change of folder or count starts it over.
class CQuietUpdatePolicy {
 public:
  static constexpr unsigned kIdleMilliseconds = 2000;

  enum class Step {
    kWatch,  // nothing to do now
    kWork,   // run a slice of the pass
  };

  // Takes the tick's observation and says what to do.
  Step Observe(const ClientObservation& client);
  // True once after the pass was started over (a new folder, a new count, a send or receive that ended) or
  // given up: the caller then forgets how far it had read and ends what it handed over of the old pass.
  bool TakeRestart();
  // The pass went through every message: nothing more to do until the next change.
  void PassFinished();
  // The pass could not store its work (the index was busy, damaged or failed): it starts over once retryAfter
  // milliseconds have passed.
  void PassFailed(unsigned now, unsigned retryAfter);
  // Starts the pass over (a menu job took the index over meanwhile); it still needs doing.
  void Restart();

  bool PassNeeded() const { return m_passNeeded; }

  // The recent-mail database is merged into the index (which holds searches off for about a second) at a quiet
  // moment: no pass is needed, no dialog is up, the client is not communicating, and the user has been away from
  // keyboard and mouse for kMergeIdleMilliseconds (then nobody is typing a search either), or for the usual
  // moment once the recent database has grown to kMergeDocuments (a first visit of a large folder), so that its
  // own flushes stay small. Not before notBefore (a failed merge waits), and never with nothing to merge.
  static constexpr unsigned kMergeIdleMilliseconds = 60000;
  static constexpr int kMergeDocuments = 2000;
  bool MergeDue(const ClientObservation& client, int recentDocuments, unsigned notBefore) const;
  const std::string& Folder() const { return m_folder; }

 private:
  void StartOver();

  std::string m_folder;
  int m_count = -1;
  bool m_passNeeded = false;
  bool m_restarted = false;
  bool m_wasCommunicating = false;
  bool m_retryPending = false;
  unsigned m_retryAt = 0;
  bool m_watching = false;  // a first observation has been taken
};
