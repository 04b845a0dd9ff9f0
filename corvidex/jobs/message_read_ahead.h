// The index job's reads of a folder's messages, a run at a time ahead of their storing. Each text the client
// hands out costs it a few system calls; read in a run, those calls follow each other instead of each waiting
// behind milliseconds of the library's work (under Wine every one is a round trip to its server, which a busy
// machine makes the thread wait for after each burst of work).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct AheadMessage {
  std::string path;   // as the enumeration gave it (the client's code page)
  int cursor = -1;    // the enumeration's cursor that gave it
  bool read = false;  // false: the client gave no text
  std::string text;   // a copy of the client's text (its buffer is given back at once)
};

class CMessageReadAhead {
 public:
  // The most a run reads: messages and bytes of text. A run also ends, after its first message, once the job is
  // due to yield, so that a slow client reads one message at a time and the progress dialog gets its turn no later
  // than without reading ahead. Long runs matter under Wine, where the library's work after each burst of system
  // calls is slowed by what those calls left behind; 512 messages of a few kilobytes take a fraction of a yield
  // period to read and hold a few megabytes.
  static constexpr std::size_t kMessages = 512;
  static constexpr std::size_t kBytes = 16u << 20;

  // pathBuffer: the job's buffer of kEdmaxPathBufferSize bytes, which the enumeration writes every path over.
  // yieldIsDue: true once the job should give the thread to the dialog.
  CMessageReadAhead(char* pathBuffer, std::function<bool()> yieldIsDue)
      : m_path(pathBuffer), m_yieldIsDue(std::move(yieldIsDue)) {}
  CMessageReadAhead(const CMessageReadAhead&) = delete;
  CMessageReadAhead& operator=(const CMessageReadAhead&) = delete;

  // The next message of the folder on screen; a run is read when none is waiting. Null after the last. The message
  // stays valid until the next call.
  const AheadMessage* Next();
  // Messages read and not yet handed out: what a job that stops now has read without storing.
  std::size_t Waiting() const { return m_count - m_next; }

 private:
  void ReadRun();

  char* m_path;
  std::function<bool()> m_yieldIsDue;
  int m_cursor = -1;
  bool m_started = false;
  bool m_ended = false;
  std::vector<AheadMessage> m_run;  // its strings keep their room from run to run
  std::size_t m_count = 0;
  std::size_t m_next = 0;
};
