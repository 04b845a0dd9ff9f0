// cvx-test-converter.exe: a converter as a user may name one in Corvidex.conf, for the tests: copies the file it is
// given to its standard output byte for byte (the text of a document, in UTF-8). With --fail it says why on its
// error output and ends with code 3 instead, as a converter does on a file it cannot read. With --litter it first
// leaves files behind beside the file, as converters that unpack a document do: a folder with a folder in it, and
// files in both, one of them read-only. With --hang it prints its process id and never ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"--fail") == 0) {
    std::fputs("cannot read this file: not a document\n", stderr);
    return 3;
  }
  if (argc >= 2 && std::wcscmp(argv[1], L"--hang") == 0) {
    std::printf("%lu\n", GetCurrentProcessId());
    std::fflush(stdout);
    Sleep(INFINITE);
  }
  if (argc == 3 && std::wcscmp(argv[1], L"--litter") == 0) {
    std::wstring folder = argv[2];
    folder.erase(folder.find_last_of(L"\\/") + 1);
    const std::wstring unpacked = folder + L"unpacked", deeper = unpacked + L"\\media";
    CreateDirectoryW(unpacked.c_str(), nullptr);
    CreateDirectoryW(deeper.c_str(), nullptr);
    for (const std::wstring& name : {unpacked + L"\\content.xml", deeper + L"\\image1.png", folder + L"~scratch.tmp"}) {
      if (FILE* file = _wfopen(name.c_str(), L"wb")) {
        std::fputs("left behind", file);
        std::fclose(file);
      }
    }
    SetFileAttributesW((deeper + L"\\image1.png").c_str(), FILE_ATTRIBUTE_READONLY);
    ++argv;
    --argc;
  }
  if (argc != 2) return 2;
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as they are, line ends included
  FILE* file = _wfopen(argv[1], L"rb");
  if (!file) return 4;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) std::fwrite(buffer, 1, read, stdout);
  std::fclose(file);
  return 0;
}
