/*
 * Replaces every form of global operator new and delete with versions that count the usable size
 * of each live block. Three counts are kept: a running total, a high-water mark, and a base taken
 * by Reset, so that Peak gives the most bytes held at once beyond that base. Allocate applies the
 * limit set by FailAllocationsOver and picks malloc or posix_memalign by alignment. Counted then
 * adds the block to the totals, and Release subtracts the same usable size before freeing.
 */
#include "heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Bytes held now, counted by malloc_usable_size, so this can be more than the sizes requested.
std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_base{0};
std::atomic<std::size_t> g_peak{0};
// 0 lets every allocation through.
std::atomic<std::size_t> g_failOver{0};

void* Counted(void* block) {
  if (!block) return nullptr;
  const std::size_t held = g_held += malloc_usable_size(block);
  std::size_t peak = g_peak.load();
  // Raises peak only. A failed compare_exchange_weak reloads peak, and the loop retries while held
  // is still larger.
  while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
  }
  return block;
}

void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  const std::size_t failOver = g_failOver.load();
  void* block = nullptr;
  // With a limit of 100, a request for 100 bytes is served and one for 101 fails.
  if (failOver == 0 || size <= failOver) {
    if (alignment <= alignof(std::max_align_t)) {
      // A zero-size request asks for one byte, so it still gets a distinct non-null block. The
      // plain forms pass alignment 0 and always come here.
      block = std::malloc(size ? size : 1);
    } else if (posix_memalign(&block, alignment, size ? size : 1) != 0) {
      block = nullptr;
    }
  }
  // The nothrow forms get null instead of an exception.
  if (!block && !nothrow) throw std::bad_alloc();
  return Counted(block);
}

void Release(void* block) {
  if (!block) return;
  // Subtracts the same usable size that Counted added, so allocations and releases balance.
  g_held -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

namespace heap_peak {

void Reset() {
  g_base = g_held.load();
  g_peak = g_held.load();
}

// With 1000 bytes held at Reset and a later high of 1500, this gives 500.
std::size_t Peak() { return g_peak.load() - g_base.load(); }

void FailAllocationsOver(std::size_t bytes) { g_failOver = bytes; }

}  // namespace heap_peak

void* operator new(std::size_t size) { return Allocate(size, 0, false); }
void* operator new[](std::size_t size) { return Allocate(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0, true); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment), true);
}

// Every delete form ignores its size and alignment arguments, since Release reads the block's size
// itself.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
