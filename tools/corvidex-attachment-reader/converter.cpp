/*
 * Runs the user's converter as a child process and turns what it writes into a ReadOutcome. Its
 * standard input is NUL, its standard output is the write end of an anonymous pipe that this
 * process reads, and its standard error goes to a file in the private folder. The parent's copies
 * of the child's handles are closed right after the start, so the read loop ends when the
 * converter ends or closes its output. A nonzero exit code becomes a failure, with the start of
 * the error file as its reason, unless the output was cut at the limit.
 */
#include "converter.h"

#include <windows.h>

#include "external/helper_protocol.h"
#include "external/kernel_handle.h"
#include "external/wide_text.h"

namespace {

// Created anew on each run (CREATE_ALWAYS), so a failure's reason comes only from this run's error
// output.
constexpr const wchar_t* kErrorFileName = L"converter-errors.txt";
// ErrorOutput reads only this many bytes, in one ReadFile, for the reason.
constexpr std::size_t kErrorBytesKept = 200;

// A handle the converter inherits as one of its standard handles.
CKernelHandle InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  // bInheritHandle is TRUE so the child gets the handle through STARTF_USESTDHANDLES; both sharing
  // flags let ErrorOutput open the file again.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return CKernelHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ErrorOutput(const std::wstring& path) {
  CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  char buffer[kErrorBytesKept];
  DWORD read = 0;
  // An error file that cannot be opened or read gives an empty string, and then no ": ..." is
  // added to the reason.
  if (!file.IsValid() || !ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) return {};
  return PrintableReason(std::string_view(buffer, read));
}

// The program's file name as the command line gives it (without its folder), for a reason.
std::string ProgramName(const std::string& commandLine) {
  // Example: "C:\Tools\conv.exe" %1 is quoted, so the text up to the second quote is taken, and
  // "conv.exe" is kept after the last slash. Unquoted, "conv -x" gives "conv". With no closing
  // quote, find gives npos and substr takes the rest of the line.
  const bool quoted = !commandLine.empty() && commandLine.front() == '"';
  const std::string program =
      quoted ? commandLine.substr(1, commandLine.find('"', 1) - 1) : commandLine.substr(0, commandLine.find(' '));
  const auto slash = program.find_last_of("\\/");
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

ReadOutcome RunConverter(const std::string& command, const std::wstring& inputPath, const std::wstring& folder,
                         std::size_t limitBytes) {
  const std::string commandLine = ConverterCommandLine(command, Utf8FromWide(inputPath));
  const std::string program = PrintableReason(ProgramName(commandLine), 80);
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  // Both ends are inheritable at first; the read end is made private below. The 64 KiB is a
  // suggested buffer size.
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 64 * 1024)) {
    return FailedOutcome("no pipe for the converter (error " + std::to_string(GetLastError()) + ")");
  }
  // Both ends are owned at once, so every early return below closes them.
  CKernelHandle output(readEnd);
  CKernelHandle converterOutput(writeEnd);
  // Only the write end must reach the child.
  SetHandleInformation(output.Get(), HANDLE_FLAG_INHERIT, 0);
  // A converter that reads standard input sees end of file at once instead of waiting.
  CKernelHandle input = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  CKernelHandle errors = InheritableFile(folder + kErrorFileName, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.Get();
  startup.hStdOutput = converterOutput.Get();
  startup.hStdError = errors.Get();
  std::wstring wideLine = WideFromUtf8(commandLine);
  PROCESS_INFORMATION info{};
  // bInheritHandles must be TRUE for the three standard handles to reach the child; the private
  // folder is its working folder.
  if (!CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, folder.c_str(),
                      &startup, &info)) {
    return FailedOutcome("could not start the converter " + program + " (error " + std::to_string(GetLastError()) +
                         ")");
  }
  CKernelHandle process(info.hProcess);
  CKernelHandle thread(info.hThread);
  // Only the converter holds the pipe's write end now, so that the read below ends when it does.
  converterOutput.Reset();
  input.Reset();
  errors.Reset();

  // The loop ends when ReadFile fails (all write ends closed) or reads 0 bytes. Example: with
  // limitBytes 1000 and a first read of 16384 bytes, the text is already over the limit, so it is
  // cut there.
  std::string text;
  char buffer[16 * 1024];
  bool cut = false;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(output.Get(), buffer, sizeof buffer, &read, nullptr) || read == 0) break;
    text.append(buffer, read);
    if (text.size() > limitBytes) {
      cut = true;  // enough to know there was more: the client cuts and says so
      // Ends with code 0, and cut skips the exit-code check below, so a stopped converter is never
      // reported as failed.
      TerminateProcess(process.Get(), 0);
      break;
    }
  }
  WaitForSingleObject(process.Get(), INFINITE);  // the client's time limit bounds this wait
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Get(), &exitCode);
  // A cut read keeps its text whatever the exit code.
  if (!cut && exitCode != 0) {
    std::string reason = "converter " + program + " failed (exit code " +
                         (exitCode > 0xFFFF ? ExitCodeText(exitCode) : std::to_string(exitCode)) + ")";
    if (const std::string said = ErrorOutput(folder + kErrorFileName); !said.empty()) reason += ": " + said;
    return FailedOutcome(reason);
  }
  return TextOutcome(std::move(text));
}
