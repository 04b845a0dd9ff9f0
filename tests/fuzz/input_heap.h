// The heap that one input of a fuzz target takes at its peak, from the sanitizer's allocation hooks. libFuzzer's
// -rss_limit_mb counts the whole process, its corpus in memory included (inputs of megabytes make hundreds of
// megabytes of it over a long run), so what one message costs is checked here instead, input by input.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdlib>

namespace input_heap {

// What one message may hold at once while its files are read: twice the 64 MiB of decoded and extracted bytes that
// a message's files may reach together, which covers each reader's own working copies.
inline constexpr std::size_t kMaxInputHeapBytes = std::size_t{128} << 20;

inline std::size_t g_current = 0;
inline std::size_t g_peak = 0;

inline void OnAllocate(const volatile void*, std::size_t size) {
  g_current += size;
  if (g_current > g_peak) g_peak = g_current;
}

inline void OnFree(const volatile void* block) {
  if (block) g_current -= __sanitizer_get_allocated_size(const_cast<const void*>(block));
}

// Measures the heap from here to its end; aborts (a finding) when an input took more than kMaxInputHeapBytes.
class CInputHeap {
 public:
  CInputHeap() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree) != 0;
    static_cast<void>(installed);
    m_start = g_current;
    g_peak = g_current;
  }
  ~CInputHeap() {
    if (g_peak - m_start > kMaxInputHeapBytes) std::abort();
  }
  CInputHeap(const CInputHeap&) = delete;
  CInputHeap& operator=(const CInputHeap&) = delete;

 private:
  std::size_t m_start = 0;
};

}  // namespace input_heap
