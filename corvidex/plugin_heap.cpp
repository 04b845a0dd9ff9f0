// The plug-in's own heap: every C++ allocation of Corvidex.dll (its strings, vectors, read-ahead texts and decoded
// messages) comes from a heap of its own instead of the C runtime's.
//
// The full-text library allocates its word cache (a great many small blocks that live until the next flush) from
// the C runtime's heap. An index job's per-message buffers, made and freed between two puts in that same heap, leave
// holes between the cache's blocks that the heap can neither fill nor give back: the client's process grew to 381 to
// 386 MiB in a first index of 50,000 messages (64-bit, under Wine), against 317 to 328 MiB with the buffers kept
// apart: room that a 32-bit client needs. The heap is made at the first allocation (before any static constructor
// can need it) and lives as long as the process: destructors still free into it while the module unloads, after its
// entry point's last call.
#include <windows.h>

#include <cstddef>
#include <new>

namespace {

HANDLE PluginHeap() {
  static const HANDLE heap = [] {
    HANDLE created = HeapCreate(0, 0, 0);
    if (!created) return GetProcessHeap();
    ULONG lowFragmentation = 2;  // asked for; a system that has it on already or lacks it is fine either way
    HeapSetInformation(created, HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
    return created;
  }();
  return heap;
}

void* Allocate(std::size_t size) noexcept { return HeapAlloc(PluginHeap(), 0, size ? size : 1); }

void Release(void* block) noexcept {
  if (block) HeapFree(PluginHeap(), 0, block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
