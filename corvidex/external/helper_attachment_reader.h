// The reader of attachments that no built-in reader knows: the user's converter for the extension, or the
// system's document filter for it, run by the helper program beside Corvidex.dll in a process of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "external/helper_process.h"
#include "external/helper_run_budget.h"
#include "external/reader_settings.h"
#include "mail/attachments/external_reader.h"

class CHelperAttachmentReader final : public IExternalAttachmentReader {
 public:
  // helperPath: the helper program (HelperPathBeside). yield: called before a helper is started and about every
  // kHelperWaitSliceMilliseconds while one runs, on the thread that called Read; false from it stops the read
  // (kFailed, "cancelled") and every later one (Stopped). Null where the thread may wait in one piece. maxInputBytes
  // and maxTextBytes as for the built-in readers (AttachmentLimits). The first reader made in a process sweeps the
  // private folders that clients which no longer run left behind.
  CHelperAttachmentReader(std::wstring helperPath, ExternalReaderSettings settings, std::function<bool()> yield = {},
                          std::size_t maxInputBytes = 32u << 20, std::size_t maxTextBytes = 1u << 20);

  AttachmentText Read(std::string_view bytes, std::string_view fileName, std::string_view contentType) override;
  void StartMessage() override { m_budget.StartMessage(); }
  bool Stopped() const override { return m_stopped; }

  // Helper processes started so far (each read that was not answered from what the reader knows already).
  unsigned HelperStarts() const { return m_helperStarts; }

 private:
  AttachmentText RunFor(const std::string& extension, std::string_view bytes);
  // The outcome of a run that did not end by itself (killed, or never started), and what it counts for the budget.
  AttachmentText Unfinished(const HelperRun& run, bool converter, unsigned limitMilliseconds, bool cutByMessage,
                            HelperRunEnd& end);

  std::wstring m_helperPath;
  ExternalReaderSettings m_settings;
  std::function<bool()> m_yield;
  std::size_t m_maxInputBytes;
  std::size_t m_maxTextBytes;
  // Extensions that nothing here reads: a store of many PDF files without a filter starts one helper, not one each.
  std::set<std::string> m_unreadExtensions;
  // Why the helper program cannot be started at all (it is missing): every later read fails the same way at once.
  std::string m_startFailure;
  // What helpers the current message and the reader's later files may still cost.
  CHelperRunBudget m_budget;
  bool m_stopped = false;
  unsigned m_helperStarts = 0;
};

// The helper program beside the module at modulePath (a path in the system's code page, as ModuleFilePath gives).
std::wstring HelperPathBeside(const std::string& modulePath);
