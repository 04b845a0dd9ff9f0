#include "external/folder_cleanup.h"

#include <windows.h>

#include <atomic>
#include <optional>

#include "external/kernel_handle.h"
#include "external/private_folder_name.h"

namespace {

// How deep a removal goes: a converter makes a folder or two; anything deeper is left (and the removal fails).
constexpr int kMaxDepth = 16;
// Folders of the temporary folder looked at in one sweep: a temporary folder with a great many entries costs the
// first reader of a process no more than this.
constexpr unsigned kMaxSweptEntries = 100'000;

// A search of a folder's entries, closed with its owner.
class CFileSearch {
 public:
  CFileSearch(const std::wstring& pattern, WIN32_FIND_DATAW& found)
      : m_search(FindFirstFileW(pattern.c_str(), &found)) {}
  ~CFileSearch() {
    if (m_search != INVALID_HANDLE_VALUE) FindClose(m_search);
  }
  CFileSearch(const CFileSearch&) = delete;
  CFileSearch& operator=(const CFileSearch&) = delete;
  bool Found() const { return m_search != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& found) { return FindNextFileW(m_search, &found) != FALSE; }

 private:
  HANDLE m_search;
};

bool IsDotEntry(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

void ClearReadOnly(const std::wstring& path, DWORD attributes) {
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN)) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// folder: with a trailing backslash.
bool RemoveTree(const std::wstring& folder, int depth) {
  {
    WIN32_FIND_DATAW found;
    CFileSearch search(folder + L"*", found);
    for (bool more = search.Found(); more; more = search.Next(found)) {
      if (IsDotEntry(found.cFileName)) continue;
      const std::wstring path = folder + found.cFileName;
      ClearReadOnly(path, found.dwFileAttributes);
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveDirectoryW(path.c_str());  // the link only: what it points to is not the folder's
      } else if (depth < kMaxDepth) {
        RemoveTree(path + L"\\", depth + 1);
      }
    }
  }  // the search is closed before its folder goes
  std::wstring self = folder;
  self.pop_back();
  return RemoveDirectoryW(self.c_str()) != FALSE || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

// The process with id processId ended, or the id names a process that started after a folder made at folderMade
// (ids are given anew soon, Wine's at once: this process's own may be a dead one's). A folder that this process
// made is never older than it.
bool MakerIsGone(unsigned processId, const FILETIME& folderMade) {
  // The limited right from Windows Vista on, the full one before.
  CKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
  if (!process.IsValid() && GetLastError() == ERROR_ACCESS_DENIED) {
    process.Reset(OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId));
  }
  // No such process. Access denied or any other error: a process that runs (another user's) keeps its folders.
  if (!process.IsValid()) return GetLastError() == ERROR_INVALID_PARAMETER;
  if (WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) return true;  // ended; a handle keeps its id
  // A file system that keeps no time of creation gives none: nothing tells then, and the folder stays.
  if (folderMade.dwLowDateTime == 0 && folderMade.dwHighDateTime == 0) return false;
  FILETIME started, exited, kernel, user;
  if (!GetProcessTimes(process.Get(), &started, &exited, &kernel, &user)) return false;
  return CompareFileTime(&started, &folderMade) > 0;
}

}  // namespace

bool RemoveFolderTree(const std::wstring& folder) {
  if (folder.empty()) return true;
  return RemoveTree(folder.back() == L'\\' ? folder : folder + L"\\", 0);
}

void SweepLeftoverPrivateFolders() {
  static std::atomic<bool> swept{false};
  if (swept.exchange(true)) return;
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return;
  const std::wstring folder(temporary);
  WIN32_FIND_DATAW found;
  CFileSearch search(folder + std::wstring(kPrivateFolderPrefix.begin(), kPrivateFolderPrefix.end()) + L"*", found);
  unsigned looked = 0;
  for (bool more = search.Found(); more && looked < kMaxSweptEntries; more = search.Next(found), ++looked) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      continue;
    }
    std::string name;
    for (const wchar_t* c = found.cFileName; *c; ++c) name.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    const std::optional<unsigned> maker = PrivateFolderMaker(name);
    if (!maker || !MakerIsGone(*maker, found.ftCreationTime)) continue;
    RemoveFolderTree(folder + found.cFileName);
  }
}
