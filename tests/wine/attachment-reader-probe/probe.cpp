// attachment-reader-probe: reads files as the document builder reads attachments that no built-in reader knows,
// through the reader that runs corvidex-attachment-reader.exe, with the settings of a Corvidex.conf. One reader
// serves every file of a run, as one serves a job. For each file one line of JSON:
//   {"file": name, "outcome": "text"|"no-reader"|"failed", "reason": ..., "text": ..., "starts": helpers started
//    so far, "yields": calls of the yield callback during this read}
// Usage: attachment-reader-probe <Corvidex.conf> <file>...
#include <windows.h>

#include <cstdio>
#include <string>

#include "config_file.h"
#include "external/helper_attachment_reader.h"
#include "external/kernel_handle.h"
#include "external/wide_text.h"

namespace {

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
  const CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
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
  if (argc < 3) {
    std::fputs("usage: attachment-reader-probe <Corvidex.conf> <file>...\n", stderr);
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
  CHelperAttachmentReader reader(folder + L"corvidex-attachment-reader.exe", settings, [&yields] { ++yields; });

  for (int i = 2; i < argc; ++i) {
    const std::wstring path = argv[i];
    const std::string name = Utf8FromWide(path.substr(path.find_last_of(L"\\/") + 1));
    yields = 0;
    const AttachmentText text = reader.Read(ReadWholeFile(path), name, "application/octet-stream");
    std::printf("{\"file\": %s, \"outcome\": \"%s\", \"reason\": %s, \"text\": %s, \"starts\": %u, \"yields\": %u}\n",
                Json(name).c_str(), OutcomeName(text.outcome), Json(text.reason).c_str(), Json(text.text).c_str(),
                reader.HelperStarts(), yields);
    std::fflush(stdout);
  }
  return 0;
}
