// What the helper runs of one reader may still cost. Per message: a bound on the helpers started and on the time
// they take together, so that a message anyone can send (thousands of parts named x.doc) costs no more than a few
// runs. Per reader (one index job, or the quiet updates' writer thread): the extensions whose reader hung, went
// past the memory limit or kept failing, which are not run again. Nothing here needs Windows.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// How a run that was started ended, as far as the budget counts it.
enum class HelperRunEnd {
  kText,         // text came back: the extension's reader works
  kNoReader,     // nothing reads the extension (the reader remembers that itself)
  kFailed,       // the reader crashed, failed or wrote no result: held against the extension
  kTimedOut,     // killed at its time limit
  kMemoryLimit,  // killed at the memory limit
  kNotRun,       // stopped by the caller, or the helper could not be started: not held against the extension
};

class CHelperRunBudget {
 public:
  // A real message rarely has more than a few files that no built-in reader knows; a filter reads a common
  // document in well under a second and a large one in a few. Eight helpers and a minute together let such a
  // message be read whole while a crafted one costs the writer at most that much.
  static constexpr unsigned kMaxStartsPerMessage = 8;
  static constexpr unsigned kMaxMillisecondsPerMessage = 60'000;
  // Less than this left of the message's helper time: no helper is started for the rest of its files.
  static constexpr unsigned kMinRunMilliseconds = 1'000;
  // An extension whose runs failed this many times in a row, without a success between, is not run again for the
  // reader's life: a broken filter fails every file alike, while a few damaged files rarely come in a row.
  static constexpr unsigned kMaxFailuresInARow = 3;
  // Extensions remembered at most: each message adds at most kMaxStartsPerMessage, and one that comes after the
  // memory is full is still bounded per message.
  static constexpr std::size_t kMaxRememberedExtensions = 512;

  // The next files read are another message's.
  void StartMessage();

  // Why no helper may run for a file with extension now ("not read: ..."); empty when one may.
  std::string Refusal(const std::string& extension) const;

  // The time limit of the next run: settingMilliseconds, or what is left of the message's helper time if less.
  unsigned RunLimitMilliseconds(unsigned settingMilliseconds) const;

  // Counts a run started for extension that ended as end after elapsedMilliseconds. cutByMessage: its limit was
  // what was left of the message's time, not the setting; a time-out then tells nothing about the extension.
  void Record(const std::string& extension, HelperRunEnd end, unsigned elapsedMilliseconds, bool cutByMessage);

 private:
  struct ExtensionRecord {
    unsigned failuresInARow = 0;
    std::string refusal;  // set once the extension is not run again
  };
  ExtensionRecord* RecordOf(const std::string& extension);

  unsigned m_messageStarts = 0;
  unsigned m_messageMilliseconds = 0;
  std::map<std::string, ExtensionRecord> m_extensions;
};
