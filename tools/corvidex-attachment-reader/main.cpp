// corvidex-attachment-reader: reads the text of one attachment for Corvidex.dll, outside the mail client's process,
// with the user's converter for its extension or the system's document filter for it. Both are code that may
// crash or hang on a stranger's file; here that ends this process only, which the client has put into a job with
// its limits. Its one argument is the private folder that the client made for the attachment (helper_protocol.h);
// it leaves its result there and says by its exit code how the read went. A GUI program without a window: no
// console appears while it runs.
#include <windows.h>

#include <cstdlib>

#include "com_ptr.h"
#include "converter.h"
#include "external/helper_protocol.h"
#include "external/kernel_handle.h"
#include "external/wide_text.h"
#include "filter_lookup.h"
#include "filter_text.h"
#include "read_outcome.h"

namespace {

constexpr std::size_t kMaxRequestBytes = 64 * 1024;
// The text is read a little past the client's limit, so that the client knows there was more.
constexpr std::size_t kTextSlackBytes = 16;

// A fault anywhere (a filter's own threads included) ends the process with the fault's code at once: no fault box,
// no debugger, nothing for the client to wait on.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS* fault) {
  TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

std::string ReadSmallFile(const std::wstring& path) {
  CKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes(kMaxRequestBytes, '\0');
  DWORD read = 0;
  if (!file.IsValid() || !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return {};
  }
  bytes.resize(read);
  return bytes;
}

void WriteResult(const std::wstring& path, const std::string& result) {
  CKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (file.IsValid()) WriteFile(file.Get(), result.data(), static_cast<DWORD>(result.size()), &written, nullptr);
}

ReadOutcome ReadWithFilter(const std::wstring& input, const HelperRequest& request) {
  const CComApartment apartment;
  if (FAILED(apartment.Result())) return FailedOutcome("COM could not start (" + HresultText(apartment.Result()) + ")");
  LoadedFilter loaded;
  LoadFilter(input, request.extension, loaded);
  if (!loaded.filter) return loaded.outcome;
  return ReadFilterText(loaded.filter.Get(), request.maxTextBytes + kTextSlackBytes);
}

ReadOutcome Read(const std::wstring& folder) {
  const auto request = ParseHelperRequest(ReadSmallFile(folder + WideFromUtf8(kHelperRequestFileName)));
  if (!request) return {kHelperExitBadRequest, "no readable request"};
  const std::wstring input = folder + WideFromUtf8(HelperInputFileName(request->extension));
  if (!request->converter.empty()) {
    return RunConverter(request->converter, input, folder, request->maxTextBytes + kTextSlackBytes);
  }
  if (request->filters) return ReadWithFilter(input, *request);
  return NoReaderOutcome("no converter for ." + request->extension + " and filters are off");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  if (__argc != 2 || __wargv[1][0] == L'\0') return kHelperExitBadRequest;
  const std::wstring folder = std::wstring(__wargv[1]) + L"\\";
  const ReadOutcome outcome = Read(folder);
  WriteResult(folder + WideFromUtf8(kHelperResultFileName), outcome.result);
  return static_cast<int>(outcome.exitCode);
}
