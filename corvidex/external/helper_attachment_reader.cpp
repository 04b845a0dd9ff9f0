/*
 * Reads an attachment that no built-in reader knows by writing it and a request into a fresh
 * private folder, running the helper program on that folder, and turning the helper's exit code
 * and result file into AttachmentText. Read first answers from what the reader already knows:
 * extensions nothing reads, a start failure, a stop, or the budget's refusal. It starts a helper
 * through RunFor only when none of these applies. RunFor records every run in the shared
 * CHelperRunBudget. Unfinished maps killed or unstarted runs to a reason and sets the sticky stop
 * and start failure that later Read calls check.
 */
#include "external/helper_attachment_reader.h"

#include <windows.h>

#include <utility>

#include "external/folder_cleanup.h"
#include "external/helper_process.h"
#include "external/helper_protocol.h"
#include "external/private_folder.h"
#include "external/wide_text.h"
#include "text/code_page.h"

namespace {

AttachmentText Outcome(AttachmentOutcome kind, std::string reason) {
  AttachmentText text;
  text.outcome = kind;
  text.reason = std::move(reason);
  return text;
}

// A result larger than the text it may hold is cut: what a helper writes past that is never read.
constexpr std::size_t kResultSlackBytes = 64 * 1024;

// "3 s", "2.5 s".
std::string SecondsText(unsigned milliseconds) {
  // Whole seconds, then tenths only when they are not zero: 3000 gives "3 s", 2500 gives "2.5 s",
  // and 2549 also gives "2.5 s" because the hundredths are dropped.
  std::string text = std::to_string(milliseconds / 1000);
  if (const unsigned tenths = milliseconds % 1000 / 100; tenths != 0) text += "." + std::to_string(tenths);
  return text + " s";
}

}  // namespace

CHelperAttachmentReader::CHelperAttachmentReader(std::wstring helperPath, ExternalReaderSettings settings,
                                                 std::function<bool()> yield, std::size_t maxInputBytes,
                                                 std::size_t maxTextBytes)
    : m_helperPath(std::move(helperPath)),
      m_settings(std::move(settings)),
      m_yield(std::move(yield)),
      m_maxInputBytes(maxInputBytes),
      m_maxTextBytes(maxTextBytes) {
  SweepLeftoverPrivateFolders();
}

AttachmentText CHelperAttachmentReader::Read(std::string_view bytes, std::string_view fileName,
                                             std::string_view contentType) {
  const std::string extension = AttachmentReaderExtension(std::string(fileName), std::string(contentType));
  if (extension.empty()) return Outcome(AttachmentOutcome::kNoReader, "no extension to find a reader by");
  // The cheapest answers come first, so an extension already known to have no reader costs neither
  // a helper nor a yield call.
  if (m_unreadExtensions.count(extension)) {
    return Outcome(AttachmentOutcome::kNoReader, "no filter or converter for ." + extension);
  }
  // With filters off, only a configured converter can read the file, and the extension is
  // remembered so that later files of it stop at the check above.
  if (!m_settings.filters && !m_settings.converters.count(extension)) {
    m_unreadExtensions.insert(extension);
    return Outcome(AttachmentOutcome::kNoReader, "no converter for ." + extension + " and filters are off");
  }
  if (bytes.size() > m_maxInputBytes) {
    return Outcome(AttachmentOutcome::kFailed, "larger than " + std::to_string(m_maxInputBytes) + " bytes");
  }
  if (!m_startFailure.empty()) return Outcome(AttachmentOutcome::kFailed, m_startFailure);
  // The stop is sticky: after one false from yield, or one cancelled run, every later read fails
  // here without calling yield again.
  if (m_stopped || (m_yield && !m_yield())) {
    m_stopped = true;
    return Outcome(AttachmentOutcome::kFailed, "not read: the reading was stopped");
  }
  if (std::string refusal = m_budget.Refusal(extension); !refusal.empty()) {
    return Outcome(AttachmentOutcome::kFailed, std::move(refusal));
  }
  AttachmentText text = RunFor(extension, bytes);
  // A helper that found no reader marks the extension too, so a store of many such files starts
  // one helper for it.
  if (text.outcome == AttachmentOutcome::kNoReader) m_unreadExtensions.insert(extension);
  return text;
}

AttachmentText CHelperAttachmentReader::RunFor(const std::string& extension, std::string_view bytes) {
  HelperRequest request;
  request.extension = extension;
  request.filters = m_settings.filters;
  request.maxTextBytes = m_maxTextBytes;
  if (const auto converter = m_settings.converters.find(extension); converter != m_settings.converters.end()) {
    // Corvidex.conf is written in the system's code page, as the index path is.
    request.converter = Utf8FromWide(WideFromSystemCodePage(converter->second));
  }

  CPrivateFolder folder;
  if (!folder.Create() || !folder.WriteFile(HelperInputFileName(extension), bytes) ||
      !folder.WriteFile(kHelperRequestFileName, FormatHelperRequest(request))) {
    return Outcome(AttachmentOutcome::kFailed, folder.Error());
  }
  std::wstring folderPath = folder.Path();
  folderPath.pop_back();  // a trailing backslash would escape the closing quote of the argument

  const unsigned settingMilliseconds = m_settings.timeLimitSeconds * 1000;
  // Example: a 30 s setting after the message has used 45 s gives a 15 s limit, so cutByMessage is
  // true and a time-out is not held against the extension.
  const unsigned limitMilliseconds = m_budget.RunLimitMilliseconds(settingMilliseconds);
  const bool cutByMessage = limitMilliseconds < settingMilliseconds;
  // Counted before the run, so a helper that could not be started counts as well.
  ++m_helperStarts;
  const ULONGLONG started = GetTickCount64();
  const HelperRun run = RunHelper(m_helperPath, folderPath, {limitMilliseconds, m_settings.memoryLimitBytes}, m_yield);
  // This includes the time spent in yield during the wait, and it is what the budget charges to
  // the message.
  const auto elapsed = static_cast<unsigned>(GetTickCount64() - started);
  // Stays kNotRun for cancelled and unstarted runs, which Unfinished leaves untouched, so those
  // are not held against the extension.
  HelperRunEnd end = HelperRunEnd::kNotRun;
  AttachmentText text;
  if (run.end == HelperEnd::kExited) {
    text = HelperOutcome(run.exitCode, folder.ReadFile(kHelperResultFileName, m_maxTextBytes + kResultSlackBytes),
                         m_maxTextBytes);
    end = text.outcome == AttachmentOutcome::kText       ? HelperRunEnd::kText
          : text.outcome == AttachmentOutcome::kNoReader ? HelperRunEnd::kNoReader
                                                         : HelperRunEnd::kFailed;
  } else {
    text = Unfinished(run, !request.converter.empty(), limitMilliseconds, cutByMessage, end);
  }
  m_budget.Record(extension, end, elapsed, cutByMessage);
  return text;
}

AttachmentText CHelperAttachmentReader::Unfinished(const HelperRun& run, bool converter, unsigned limitMilliseconds,
                                                   bool cutByMessage, HelperRunEnd& end) {
  switch (run.end) {
    case HelperEnd::kTimedOut:
      end = HelperRunEnd::kTimedOut;
      return Outcome(
          AttachmentOutcome::kFailed,
          "timed out after " + SecondsText(limitMilliseconds) +
              (cutByMessage ? ", the rest of the message's " +
                                  SecondsText(CHelperRunBudget::kMaxMillisecondsPerMessage) + " of helper time"
                            : std::string()) +
              " (" + (converter ? "converter" : "filter") + " killed)");
    case HelperEnd::kMemoryLimit:
      end = HelperRunEnd::kMemoryLimit;
      // Shifting by 20 gives whole MiB: 268435456 bytes shows as 256.
      return Outcome(AttachmentOutcome::kFailed,
                     "memory limit of " + std::to_string(m_settings.memoryLimitBytes >> 20) + " MiB reached (killed)");
    case HelperEnd::kCancelled:
      m_stopped = true;
      return Outcome(AttachmentOutcome::kFailed, "cancelled (reader killed)");
    case HelperEnd::kNotStarted:
      // Only a failure that every later start would meet is kept; a job object that could not be
      // made fails just this read.
      if (run.startFailed) m_startFailure = run.error;
      return Outcome(AttachmentOutcome::kFailed, run.error);
    case HelperEnd::kExited:
      break;
  }
  return {};
}

std::wstring HelperPathBeside(const std::string& modulePath) {
  // Either separator counts: "C:\x\Corvidex.dll" keeps "C:\x\" and appends the helper's name,
  // while a path with neither separator gives the bare name.
  const auto slash = modulePath.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
  return WideFromSystemCodePage(folder + kHelperProgramName);
}
