// The heap a test's code takes, counted by a replacement of the global operator new and delete that is linked into
// that test's executable only: memory bounds of readers are asserted on these counts, which do not depend on the
// machine or the allocator.
#pragma once

#include <cstddef>

namespace heap_peak {

// Starts a count afresh: what is held now is the base that Peak() leaves out.
void Reset();
// The most bytes held at once since Reset(), beyond what was held then.
std::size_t Peak();
// Makes every allocation of more than bytes fail with std::bad_alloc from now on, as it would in a process whose
// address space is short of a block that size; 0: none fails.
void FailAllocationsOver(std::size_t bytes);

}  // namespace heap_peak
