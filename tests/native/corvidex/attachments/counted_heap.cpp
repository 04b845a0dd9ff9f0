// Global operator new and delete that count the bytes held: each block carries its size in a header in front of it.
#include "counted_heap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Keeps the block behind it aligned as operator new promises.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Bytes handed out and not yet freed, counted atomically so allocations on any thread are counted
// without a lock.
std::atomic<std::size_t> g_current{0};
// The highest value g_current has reached since the last ResetPeak().
std::atomic<std::size_t> g_peak{0};

// Mallocs size plus kHeader, writes size at the block's start and returns the address past the
// header: a 10-byte request mallocs 10 + kHeader bytes and returns block + kHeader.
void* Allocate(std::size_t size) noexcept {
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  // fetch_add returns the total before this block, so adding size gives the total that includes
  // it.
  const std::size_t now = g_current.fetch_add(size) + size;
  std::size_t peak = g_peak.load();
  // On failure compare_exchange_weak reloads peak, so the loop ends once g_peak holds now or a
  // higher total another thread stored.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer) noexcept {
  if (!pointer) return;
  // Steps back over the header Allocate wrote, to find both the malloc'd block and the size to
  // subtract.
  void* block = static_cast<char*>(pointer) - kHeader;
  g_current.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* pointer = Allocate(size);
  // The throwing forms must report failure with std::bad_alloc; the nothrow forms below return
  // Allocate's null instead.
  if (!pointer) throw std::bad_alloc();
  return pointer;
}

}  // namespace

namespace counted_heap {

std::size_t CurrentBytes() { return g_current.load(); }
std::size_t PeakBytes() { return g_peak.load(); }
// The peak restarts at the bytes still held, not at zero, since those blocks count toward any
// later peak.
void ResetPeak() { g_peak.store(g_current.load()); }

}  // namespace counted_heap

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
// The sized forms ignore the size passed and subtract the one in the header, so each block removes
// exactly what it added.
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
