// The reader of attachments that no built-in reader knows: the user's converter for the extension, or the
// system's document filter for it, run by the helper program beside Corvidex.dll in a process of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "external/reader_settings.h"
#include "mail/attachments/external_reader.h"

class CHelperAttachmentReader final : public IExternalAttachmentReader {
 public:
  // helperPath: the helper program (HelperPathBeside). yield: called about every kHelperWaitSliceMilliseconds
  // while a helper runs, on the thread that called Read; false from it stops the read (kFailed, "cancelled"). Null
  // where the thread may wait in one piece (the quiet updates' writer). maxInputBytes and maxTextBytes as for the
  // built-in readers (AttachmentLimits).
  CHelperAttachmentReader(std::wstring helperPath, ExternalReaderSettings settings, std::function<bool()> yield = {},
                          std::size_t maxInputBytes = 32u << 20, std::size_t maxTextBytes = 1u << 20);

  AttachmentText Read(std::string_view bytes, std::string_view fileName, std::string_view contentType) override;

  // Helper processes started so far (each read that was not answered from what the reader knows already).
  unsigned HelperStarts() const { return m_helperStarts; }

 private:
  AttachmentText RunFor(const std::string& extension, std::string_view bytes);

  std::wstring m_helperPath;
  ExternalReaderSettings m_settings;
  std::function<bool()> m_yield;
  std::size_t m_maxInputBytes;
  std::size_t m_maxTextBytes;
  // Extensions that nothing here reads: a store of many PDF files without a filter starts one helper, not one each.
  std::set<std::string> m_unreadExtensions;
  // Why the helper program cannot be started at all (it is missing): every later read fails the same way at once.
  std::string m_startFailure;
  unsigned m_helperStarts = 0;
};

// The helper program beside the module at modulePath (a path in the system's code page, as ModuleFilePath gives).
std::wstring HelperPathBeside(const std::string& modulePath);
