/*
 * Wraps the file-system calls the storage needs. Each function has one body for Windows, built on
 * Win32 ANSI calls and the C run-time, and one for other systems, built on POSIX calls; the choice
 * is made at compile time. ParentFolder and FolderBytes are shared and build on whichever
 * IsSeparator, ListDirectory, JoinPath, IsDirectory and FileSize were compiled. Failure comes back
 * as a return value (false, nullopt, an empty list or a zero count), never as an exception.
 */
#include "platform_files.h"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace estraier_standin {

#if defined(_WIN32)

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // before the mask is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool MakeDirectory(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }
bool ReplaceFileAtomically(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite to, and MOVEFILE_WRITE_THROUGH makes the
  // call return only once the move has been flushed to disk.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }
bool RemoveEmptyDirectory(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }
std::optional<uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // Win32 gives the size as two 32-bit halves; for example, high 1 and low 16 make 4294967312
  // bytes.
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
bool TruncateFile(const std::string& path, uint64_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  // Moving the pointer to size and ending the file there cuts or extends it to exactly size bytes;
  // && skips SetEndOfFile when the seek fails, and the handle is closed either way.
  bool ok = SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return ok;
}
std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  // The "*" pattern also yields "." and "..", which callers such as FolderBytes skip.
  HANDLE search = FindFirstFileA(JoinPath(path, "*").c_str(), &found);
  // A missing or unreadable folder gives an empty list, with no error reported.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}
std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  char last = directory.back();
  // A directory that already ends in either separator gets no second one: "C:\\data\\" and "x"
  // give "C:\\data\\x".
  return (last == '\\' || last == '/') ? directory + name : directory + "\\" + name;
}
// fflush hands the stream's buffer to the system, then _commit forces the system to write it to
// disk; both must succeed.
bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }
bool LastFailureWasNoSpace() {
  const DWORD error = GetLastError();
  // Run-time calls report through errno and Win32 calls through GetLastError, so both are checked.
  return errno == ENOSPC || error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}
static bool IsSeparator(char c) { return c == '\\' || c == '/'; }
std::optional<uint64_t> FreeBytes(const std::string& folder) {
  ULARGE_INTEGER available;
  // The folder itself, with a separator at its end, names the volume even when it is mounted below another.
  if (!GetDiskFreeSpaceExA(JoinPath(folder, "").c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}
bool SeekTo(std::FILE* file, uint64_t offset) { return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0; }

#else

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}
bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }
bool ReplaceFileAtomically(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }
bool RemoveEmptyDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }
std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}
bool TruncateFile(const std::string& path, uint64_t size) {
  // truncate also extends a shorter file, filling the new bytes with zeros.
  return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}
std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  return names;
}
std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}
// fflush first, so fsync also writes the bytes that were still in the stream's buffer.
bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }
bool LastFailureWasNoSpace() { return errno == ENOSPC; }
static bool IsSeparator(char c) { return c == '/'; }
std::optional<uint64_t> FreeBytes(const std::string& folder) {
  struct statvfs volume;
  if (statvfs(folder.c_str(), &volume) != 0) return std::nullopt;
  // f_bavail counts the blocks free to unprivileged processes, in units of f_frsize; for example,
  // 1000 blocks of 4096 bytes give 4096000.
  return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}
bool SeekTo(std::FILE* file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

#endif

// Skips trailing separators (keeping a lone root), then the last component, then the separator
// before it. For "/a/b/", end goes 5 to 4 and then to 3, drops to 2, giving "/a". "/a" gives "/",
// "C:\\x" gives "C:\\" and "b" gives "".
std::string ParentFolder(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && IsSeparator(path[end - 1])) --end;
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  if (end == 0) return {};
  // The separator stays only where it is the root itself ("/", "C:\\").
  if (end > 1 && path[end - 2] != ':') --end;
  return path.substr(0, end);
}

// Recurses into subfolders; an unreadable folder or an entry whose size cannot be read adds
// nothing. On POSIX, stat follows symbolic links, so a linked folder is counted through its
// target.
uint64_t FolderBytes(const std::string& folder) {
  uint64_t total = 0;
  for (const auto& name : ListDirectory(folder)) {
    // Without this skip, the recursion would descend into the folder itself and its parent
    // forever.
    if (name == "." || name == "..") continue;
    const std::string path = JoinPath(folder, name);
    if (IsDirectory(path)) {
      total += FolderBytes(path);
    } else if (auto size = FileSize(path)) {
      total += *size;
    }
  }
  return total;
}

}  // namespace estraier_standin
