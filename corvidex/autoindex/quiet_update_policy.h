// When the quiet updates work, and on what: the decisions of the client thread's timer, kept apart from the client's
// API so that they can be tested without it.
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

// The folder on screen needs work when it becomes the folder on screen (a visit), when its message count grows or a
// send or receive of the client ends (a look at its tail, where the client appends new mail), and when its count
// shrinks (a new listing compared with the last one: the documents of the messages gone are removed). What costs
// the texts of every message, the sweep for changed ones, is the updater's own decision (rare); it runs when
// nothing else is needed. Work runs only while the user has been idle for kIdleMilliseconds, no modal dialog is up
// and the client is not communicating; what is under way stops at once when that changes and goes on where it
// stopped afterwards. Nothing is ever started over by a change of count: the work for the change is added.
class CQuietUpdatePolicy {
 public:
  static constexpr unsigned kIdleMilliseconds = 2000;

  // What the folder needs, most urgent first.
  enum class Work {
    kNone,
    kVisit,   // list its messages, store those without a document, remove the documents of messages it lacks
    kRelist,  // list them again and compare with the last listing (the count shrank, or the tail did not match)
    kTail,    // look for new mail after the last message listed
  };

  enum class Step {
    kWatch,  // nothing may run now
    kWork,   // work may run (what is under way, or Next())
  };

  // Takes the tick's observation: notes what it asks for, and says whether work may run now.
  Step Observe(const ClientObservation& client);
  // The most urgent work needed.
  Work Next() const;
  // The updater starts work: its need is cleared (a change meanwhile asks for it again). A visit's or a relist's
  // listing covers a look at the tail too.
  void Take(Work work);
  // The tail did not continue the last listing (mail inserted elsewhere, messages gone): a new listing is needed.
  void NeedRelist() { m_relist = true; }
  // A listing taken elsewhere (by a menu job) holds fewer messages than the folder now: a look at its tail.
  void NeedTail() { m_tail = !m_folder.empty(); }
  // True once after the folder on screen changed: the updater forgets the old folder's work.
  bool TakeFolderChange();
  // The work could not be stored (the index was busy, damaged or failed): the folder is visited again once
  // retryAfter milliseconds have passed, and nothing runs before.
  void Failed(unsigned now, unsigned retryAfter);
  // A menu job had the index: the folder is visited again (cheap: only paths are listed and looked up).
  void Revisit() { m_visit = !m_folder.empty(); }

  bool Needed() const { return Next() != Work::kNone; }
  const std::string& Folder() const { return m_folder; }

  // The recent-mail database is merged into the index (which holds searches off for about a second) at a quiet
  // moment: nothing is under way (busy), no dialog is up, the client is not communicating, nothing was stored in
  // it for kMergeIdleMilliseconds, and the user has been away from keyboard and mouse as long (then nobody is
  // typing a search either); or, once it has grown to kMergeDocuments (a first visit of a large folder), at the
  // usual moment, so that its own flushes stay small. Not before notBefore (a failed merge waits), and never with
  // nothing to merge.
  static constexpr unsigned kMergeIdleMilliseconds = 60000;
  static constexpr int kMergeDocuments = 2000;
  bool MergeDue(const ClientObservation& client, bool busy, int recentDocuments, unsigned sinceRecentChange,
                unsigned notBefore) const;

 private:
  std::string m_folder;
  int m_count = -1;
  bool m_visit = false;
  bool m_relist = false;
  bool m_tail = false;
  bool m_folderChanged = false;
  bool m_wasCommunicating = false;
  bool m_retryPending = false;
  unsigned m_retryAt = 0;
  bool m_watching = false;  // a first observation has been taken
};
