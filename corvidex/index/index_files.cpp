/*
 * Gives the index its file operations in two builds: Win32 wide-character calls, with paths
 * converted from the system code page, and std::filesystem elsewhere. They cover free space,
 * folder tests, renaming, removing and sizing a tree, reading and replacing a small file, and the
 * empty mark file. Errors of the file system come back as return values; the std::filesystem calls
 * take an error_code so that they do not throw.
 */
#include "index/index_files.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>

#include "external/kernel_handle.h"
#include "text/code_page.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Walks the folder's entries (not "." and ".."), handing each one's full path and find data to visit.
template <class Visit>
void ForEachEntry(const std::wstring& folder, Visit&& visit) {
  WIN32_FIND_DATAW found;
  // The pattern "\*" lists every entry, "." and ".." included; a folder that cannot be opened
  // yields no visits at all.
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") visit(folder + L"\\" + name, found);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

bool IsFolder(const WIN32_FIND_DATAW& found) {
  // A link to a folder is removed as a link, never followed into what it points at.
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void RemoveTree(const std::wstring& folder) {
  // Depth first: the entries go before the folder itself, and each failure is ignored;
  // RemoveFolderTree judges the outcome afterwards.
  ForEachEntry(folder, [](const std::wstring& path, const WIN32_FIND_DATAW& found) {
    if (IsFolder(found)) {
      RemoveTree(path);
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A directory reparse point is removed as an empty directory, so the files of its target
      // stay.
      RemoveDirectoryW(path.c_str());
    } else {
      // DeleteFileW fails on a read-only file, so that attribute is cleared first.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  });
  RemoveDirectoryW(folder.c_str());
}

std::uint64_t TreeSize(const std::wstring& folder) {
  std::uint64_t total = 0;
  ForEachEntry(folder, [&](const std::wstring& path, const WIN32_FIND_DATAW& found) {
    if (IsFolder(found)) {
      // Only real folders are summed recursively; a link to a folder adds nothing.
      total += TreeSize(path);
    } else {
      // The high and low halves are joined: high 1 and low 5 give 4294967301 bytes.
      total += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
  });
  return total;
}

}  // namespace

std::optional<std::uint64_t> FreeBytesOnVolume(const std::string& path) {
  std::wstring folder = WideFromSystemCodePage(path);
  // Tries the path and then each parent until one answers: a missing "D:\idx\sub" is followed by
  // "D:\idx\", then "D:\", then "D:", which has no separator and gives no value.
  for (;;) {
    ULARGE_INTEGER available;
    if (!folder.empty() && GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
      // These are the bytes that are free to the calling user, so quotas count.
      return available.QuadPart;
    }
    // Up one level: the index folder is made by the first job.
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    const std::size_t separator = folder.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return std::nullopt;
    folder.resize(separator + 1);  // "C:\" keeps its backslash, which the root needs
  }
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromSystemCodePage(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderIsEmpty(const std::string& path) {
  if (!FolderExists(path)) return false;
  bool empty = true;
  ForEachEntry(WideFromSystemCodePage(path), [&](const std::wstring&, const WIN32_FIND_DATAW&) { empty = false; });
  return empty;
}

bool RenameFolder(const std::string& from, const std::string& to) {
  // Flags 0: the move fails when the target already exists, which the other build matches by
  // checking first.
  return MoveFileExW(WideFromSystemCodePage(from).c_str(), WideFromSystemCodePage(to).c_str(), 0) != 0;
}

bool RemoveFolderTree(const std::string& path) {
  if (!FolderExists(path)) return true;
  RemoveTree(WideFromSystemCodePage(path));
  // Success is judged by whether the folder is gone, because RemoveTree ignores every failure.
  return !FolderExists(path);
}

std::uint64_t FolderSize(const std::string& path) { return TreeSize(WideFromSystemCodePage(path)); }

namespace {

// Small files only: what the quiet updates keep beside the index.
constexpr DWORD kSmallFileLimit = 16u << 20;

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string& path) {
  const CKernelHandle file(CreateFileW(WideFromSystemCodePage(path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return std::nullopt;
  LARGE_INTEGER size;
  // Files over 16 MiB are refused rather than read in part.
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kSmallFileLimit) return std::nullopt;
  std::string contents(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // A zero-length file skips ReadFile; a short read shrinks the contents to the bytes that came.
  if (!contents.empty() && !ReadFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr))
    return std::nullopt;
  contents.resize(read);
  return contents;
}

bool ReplaceSmallFile(const std::string& path, std::string_view contents) {
  const std::wstring target = WideFromSystemCodePage(path);
  // The new contents go to "<path>.new" first and replace the target by one move, so a failed
  // write leaves the old file as it was.
  const std::wstring fresh = target + L".new";
  {
    // The file is opened with no sharing, so its handle must close at the end of this block before
    // the move.
    const CKernelHandle file(
        CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    DWORD written = 0;
    if (!WriteFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) ||
        written != contents.size()) {
      DeleteFileW(fresh.c_str());
      return false;
    }
  }
  if (MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(fresh.c_str());
  return false;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromSystemCodePage(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeEmptyFile(const std::string& path) {
  // OPEN_ALWAYS opens an existing file without truncating it, so a file that is already there
  // still counts as success.
  const CKernelHandle file(CreateFileW(WideFromSystemCodePage(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.IsValid();
}

bool ReplaceFileWith(const std::string& made, const std::string& path) {
  return MoveFileExW(WideFromSystemCodePage(made).c_str(), WideFromSystemCodePage(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const std::string& path) {
  // A file that is already absent counts as removed.
  return DeleteFileW(WideFromSystemCodePage(path).c_str()) || !FileExists(path);
}

#else
#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::uint64_t> FreeBytesOnVolume(const std::string& path) {
  fs::path folder = path;
  for (;;) {
    struct statvfs volume;
    if (!folder.empty() && statvfs(folder.c_str(), &volume) == 0) {
      // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
      return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    }
    if (!folder.has_relative_path()) return std::nullopt;
    // A trailing separator leaves an empty filename, so two parents are taken: "/a/b/" becomes
    // "/a".
    folder = folder.has_filename() ? folder.parent_path() : folder.parent_path().parent_path();
  }
}

bool FolderExists(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool FolderIsEmpty(const std::string& path) {
  std::error_code error;
  // is_empty runs only on a folder, and an error from it makes the result false.
  return fs::is_directory(path, error) && fs::is_empty(path, error) && !error;
}

bool RenameFolder(const std::string& from, const std::string& to) {
  std::error_code error;
  if (fs::exists(to, error)) return false;  // as on Windows: never over an existing folder
  fs::rename(from, to, error);
  return !error;
}

bool RemoveFolderTree(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
  // Judged by absence, so a path that never existed counts as removed.
  return !fs::exists(path, error);
}

std::uint64_t FolderSize(const std::string& path) {
  std::error_code error;
  std::uint64_t total = 0;
  // The walk stops at its first error and returns what it has summed so far; links to folders are
  // not followed by default.
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) total += it->file_size(error);
  }
  return total;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

bool ReplaceSmallFile(const std::string& path, std::string_view contents) {
  const std::string fresh = path + ".new";
  {
    std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
    // The flush is checked so that a write error stops before the rename.
    if (!file.write(contents.data(), static_cast<std::streamsize>(contents.size())) || !file.flush()) return false;
  }
  std::error_code error;
  // rename replaces an existing target in one step.
  fs::rename(fresh, path, error);
  if (!error) return true;
  fs::remove(fresh, error);
  return false;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool MakeEmptyFile(const std::string& path) {
  // An existing file is kept, because "wb" would truncate it.
  if (FileExists(path)) return true;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  return file && std::fclose(file) == 0;
}

bool ReplaceFileWith(const std::string& made, const std::string& path) {
  std::error_code error;
  fs::rename(made, path, error);
  return !error;
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  // Judged by absence, so a file that is already missing counts as removed.
  return !FileExists(path);
}
#endif
