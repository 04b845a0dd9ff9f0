// free-space.exe: what Windows reports of the volume that holds a folder, for the tests that fill a small volume.
//   free-space.exe FOLDER
// Prints "free <bytes available to the caller> total <bytes>" from GetDiskFreeSpaceExW. Exit status 0, or 1 when
// the call fails (with the system's error code on standard error).
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: free-space.exe FOLDER\n");
    return 1;
  }
  ULARGE_INTEGER available, total, free;
  if (!GetDiskFreeSpaceExW(argv[1], &available, &total, &free)) {
    std::fprintf(stderr, "GetDiskFreeSpaceExW failed: %lu\n", GetLastError());
    return 1;
  }
  std::printf("free %llu total %llu\n", static_cast<unsigned long long>(available.QuadPart),
              static_cast<unsigned long long>(total.QuadPart));
  return 0;
}
