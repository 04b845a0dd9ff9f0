// A heap of the module's own: every C++ allocation of the module that links this file (its strings, vectors and
// buffers) comes from a heap made for it instead of the C runtime's.
//
// The full-text library allocates its word cache (a great many small blocks that live until the next flush) from
// the C runtime's heap. Blocks made and freed between two of its puts in that same heap (an index job's per-message
// buffers, the texts the client lends) leave holes between the cache's blocks that the heap can neither fill nor give
// back, and make every allocation search past them. The heap is made at the first allocation (before any static
// constructor can need it) and lives as long as the process: destructors still free into it while a module unloads,
// after its entry point's last call.
#include <windows.h>

#include <cstddef>
#include <new>

namespace {

HANDLE ModuleHeap() {
  static const HANDLE heap = [] {
    HANDLE created = HeapCreate(0, 0, 0);
    if (!created) return GetProcessHeap();
    ULONG lowFragmentation = 2;  // asked for; a system that has it on already or lacks it is fine either way
    HeapSetInformation(created, HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
    return created;
  }();
  return heap;
}

void* Allocate(std::size_t size) noexcept { return HeapAlloc(ModuleHeap(), 0, size ? size : 1); }

void Release(void* block) noexcept {
  if (block) HeapFree(ModuleHeap(), 0, block);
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
