// attachment-reader-probe: reads files as the document builder reads attachments that no built-in reader knows,
// through the reader that runs corvidex-attachment-reader.exe, with the settings of a Corvidex.conf. One reader
// serves every file of a run, as one serves a job. For each file one line of JSON:
//   {"file": name, "outcome": "text"|"no-reader"|"failed", "reason": ..., "text": ..., "starts": helpers started
//    so far, "yields": calls of the yield callback during this read, "ms": the read's wall time, "maxGapMs": the
//    longest time the caller did not have the thread (from the start to the first yield, between two, from the
//    last to the end)}
// Usage: attachment-reader-probe [--stop-after-yields=N] [--files-per-message=N] [--temp=FOLDER] <Corvidex.conf>
//        <file>...
// With --stop-after-yields the caller stops waiting at the N-th yield of each read, as a job that the user aborts.
// --files-per-message: the files are read as messages of N files each, in turn (1 unless given). --temp: the
// temporary folder of the run (where the reader makes its private folders, and sweeps those left over).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "config_file.h"
#include "external/helper_attachment_reader.h"
#include "external/kernel_handle.h"
#include "external/wide_text.h"

namespace {

double NowMs() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  const CKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  char buffer[65536];
  DWORD read = 0;
  while (file.IsValid() && ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  return bytes;
}

const char* OutcomeName(AttachmentOutcome outcome) {
  switch (outcome) {
    case AttachmentOutcome::kText:
      return "text";
    case AttachmentOutcome::kNoReader:
      return "no-reader";
    case AttachmentOutcome::kFailed:
      return "failed";
  }
  return "?";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  unsigned stopAfterYields = 0;
  unsigned filesPerMessage = 1;
  const std::wstring stopOption = L"--stop-after-yields=", messageOption = L"--files-per-message=",
                     tempOption = L"--temp=";
  for (; argc > 1 && std::wstring(argv[1]).rfind(L"--", 0) == 0; ++argv, --argc) {
    const std::wstring option = argv[1];
    if (option.rfind(stopOption, 0) == 0) {
      stopAfterYields = static_cast<unsigned>(std::wcstoul(argv[1] + stopOption.size(), nullptr, 10));
    } else if (option.rfind(messageOption, 0) == 0) {
      filesPerMessage = static_cast<unsigned>(std::wcstoul(argv[1] + messageOption.size(), nullptr, 10));
    } else if (option.rfind(tempOption, 0) == 0) {
      // Read by the system's temporary folder lookup, and inherited by the helpers.
      SetEnvironmentVariableW(L"TMP", argv[1] + tempOption.size());
      SetEnvironmentVariableW(L"TEMP", argv[1] + tempOption.size());
    } else {
      break;
    }
  }
  if (argc < 3 || filesPerMessage == 0) {
    std::fputs(
        "usage: attachment-reader-probe [--stop-after-yields=N] [--files-per-message=N] [--temp=FOLDER] "
        "<Corvidex.conf> <file>...\n",
        stderr);
    return 2;
  }
  CConfigFile config;
  if (!config.Load(Utf8FromWide(argv[1]))) {
    std::fputs("cannot read the configuration\n", stderr);
    return 2;
  }
  const ExternalReaderSettings settings = ReadExternalReaderSettings(config);
  if (!settings.problem.empty()) std::printf("{\"problem\": %s}\n", Json(settings.problem).c_str());

  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  folder.erase(folder.find_last_of(L'\\') + 1);
  unsigned yields = 0;
  double lastHandBack = 0;
  double maxGap = 0;
  CHelperAttachmentReader reader(folder + L"corvidex-attachment-reader.exe", settings,
                                 [&yields, &lastHandBack, &maxGap, stopAfterYields] {
                                   const double now = NowMs();
                                   if (now - lastHandBack > maxGap) maxGap = now - lastHandBack;
                                   lastHandBack = now;
                                   ++yields;
                                   return stopAfterYields == 0 || yields < stopAfterYields;
                                 });

  for (int i = 2; i < argc; ++i) {
    if ((i - 2) % filesPerMessage == 0) reader.StartMessage();
    const std::wstring path = argv[i];
    const std::string name = Utf8FromWide(path.substr(path.find_last_of(L"\\/") + 1));
    const std::string bytes = ReadWholeFile(path);
    yields = 0;
    maxGap = 0;
    const double start = NowMs();
    lastHandBack = start;
    const AttachmentText text = reader.Read(bytes, name, "application/octet-stream");
    const double end = NowMs();
    if (end - lastHandBack > maxGap) maxGap = end - lastHandBack;
    std::printf(
        "{\"file\": %s, \"outcome\": \"%s\", \"reason\": %s, \"text\": %s, \"starts\": %u, \"yields\": %u, "
        "\"ms\": %.1f, \"maxGapMs\": %.1f}\n",
        Json(name).c_str(), OutcomeName(text.outcome), Json(text.reason).c_str(), Json(text.text).c_str(),
        reader.HelperStarts(), yields, end - start, maxGap);
    std::fflush(stdout);
  }
  return 0;
}
