// Memory that the full-text library allocated (search results, attribute values, snippets), released with the free
// of its run-time library on every way out.
#pragma once

#include "index/estraier_api.h"

namespace corvidex_search {

class CLibraryMemory {
 public:
  CLibraryMemory(const CEstraierApi& api, void* memory) : m_api(api), m_memory(memory) {}
  ~CLibraryMemory() {
    if (m_memory) m_api.free(m_memory);
  }
  CLibraryMemory(const CLibraryMemory&) = delete;
  CLibraryMemory& operator=(const CLibraryMemory&) = delete;

 private:
  const CEstraierApi& m_api;
  void* m_memory;
};

}  // namespace corvidex_search
