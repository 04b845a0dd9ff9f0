// The document filter that the system has for a file's extension, loaded and given the file.
#pragma once

#include <windows.h>
#include <filter.h>

#include <string>

#include "com_ptr.h"
#include "read_outcome.h"

// The library a filter was loaded from by hand, freed after the filter (declared before it in its owner).
class CFilterLibrary {
 public:
  CFilterLibrary() = default;
  CFilterLibrary(const CFilterLibrary&) = delete;
  CFilterLibrary& operator=(const CFilterLibrary&) = delete;
  ~CFilterLibrary() {
    if (m_module) FreeLibrary(m_module);
  }
  bool Load(const std::wstring& path) {
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return m_module != nullptr;
  }
  HMODULE Get() const { return m_module; }

 private:
  HMODULE m_module = nullptr;
};

struct LoadedFilter {
  CFilterLibrary library;   // set only when the filter was made without COM's help
  CComPtr<IFilter> filter;  // given the file and initialised; null when outcome says why not
  ReadOutcome outcome;      // kHelperExitNoReader or kHelperExitFailed when there is no filter
};

// The filter for extension (lower case, no dot) given the file at path. An extension without a persistent handler
// in the registry has no filter (kHelperExitNoReader). Where it has one, the system's LoadIFilter is asked first; where
// that fails (it does not exist, or does not find the handler), the handler's chain in the registry is followed here:
// .ext -> PersistentHandler (or the class of .ext's ProgID) -> PersistentAddinsRegistered\{IFilter} -> the filter's
// class -> InprocServer32.
void LoadFilter(const std::wstring& path, const std::string& extension, LoadedFilter& loaded);
