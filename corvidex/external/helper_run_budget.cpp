/*
 * Tracks per-message helper starts and time, and per-extension refusals, for one reader. The
 * reader asks Refusal before a run, takes RunLimitMilliseconds as that run's time limit, and
 * reports the outcome to Record. StartMessage resets only the per-message counts, so extension
 * refusals last for the reader's life.
 */
#include "external/helper_run_budget.h"

void CHelperRunBudget::StartMessage() {
  m_messageStarts = 0;
  m_messageMilliseconds = 0;
}

std::string CHelperRunBudget::Refusal(const std::string& extension) const {
  // An extension's own refusal is checked first, so its more specific reason wins over the
  // message's limits.
  if (const auto found = m_extensions.find(extension); found != m_extensions.end() && !found->second.refusal.empty()) {
    return found->second.refusal;
  }
  if (m_messageStarts >= kMaxStartsPerMessage) {
    return "not read: the message's files started " + std::to_string(kMaxStartsPerMessage) + " helper programs already";
  }
  // Example: after 59.5 s used, 59500 + 1000 exceeds 60000, so the rest of the message's files
  // start no helper.
  if (m_messageMilliseconds + kMinRunMilliseconds > kMaxMillisecondsPerMessage) {
    return "not read: the message's files used up their " + std::to_string(kMaxMillisecondsPerMessage / 1000) +
           " s of helper time";
  }
  return {};
}

unsigned CHelperRunBudget::RunLimitMilliseconds(unsigned settingMilliseconds) const {
  const unsigned left =
      m_messageMilliseconds < kMaxMillisecondsPerMessage ? kMaxMillisecondsPerMessage - m_messageMilliseconds : 0;
  return settingMilliseconds < left ? settingMilliseconds : left;
}

CHelperRunBudget::ExtensionRecord* CHelperRunBudget::RecordOf(const std::string& extension) {
  if (const auto found = m_extensions.find(extension); found != m_extensions.end()) return &found->second;
  // Once 512 extensions are remembered, a new one gets no record, so its failures go uncounted.
  if (m_extensions.size() >= kMaxRememberedExtensions) return nullptr;
  return &m_extensions[extension];
}

void CHelperRunBudget::Record(const std::string& extension, HelperRunEnd end, unsigned elapsedMilliseconds,
                              bool cutByMessage) {
  ++m_messageStarts;
  // The add saturates: comparing against what is left keeps the sum from wrapping, so 50 s used
  // plus 20 s elapsed stores 60000.
  m_messageMilliseconds = elapsedMilliseconds < kMaxMillisecondsPerMessage - m_messageMilliseconds
                              ? m_messageMilliseconds + elapsedMilliseconds
                              : kMaxMillisecondsPerMessage;
  switch (end) {
    case HelperRunEnd::kText:
      m_extensions.erase(extension);  // a failure before it was the file's, not the reader's
      return;
    case HelperRunEnd::kNoReader:
    case HelperRunEnd::kNotRun:
      return;
    case HelperRunEnd::kTimedOut:
      if (cutByMessage) return;
      if (ExtensionRecord* record = RecordOf(extension)) {
        record->refusal = "not read: ." + extension + " timed out earlier in this job";
      }
      return;
    case HelperRunEnd::kMemoryLimit:
      if (ExtensionRecord* record = RecordOf(extension)) {
        record->refusal = "not read: ." + extension + " reached the memory limit earlier in this job";
      }
      return;
    case HelperRunEnd::kFailed:
      // The third failure in a row sets the refusal; a text result in between erases the record,
      // and the count goes with it.
      if (ExtensionRecord* record = RecordOf(extension); record && ++record->failuresInARow >= kMaxFailuresInARow) {
        record->refusal = "not read: ." + extension + " failed " + std::to_string(record->failuresInARow) +
                          " times in a row earlier in this job";
      }
      return;
  }
}
