// The heap bytes a test executable holds, counted by its own global operator new and delete (counted_heap.cpp, linked
// into that executable alone), so that a test can measure what a piece of work costs in memory.
#pragma once

#include <cstddef>

namespace counted_heap {

// Bytes allocated and not yet freed.
std::size_t CurrentBytes();
// The most CurrentBytes() has been since the last ResetPeak().
std::size_t PeakBytes();
void ResetPeak();

}  // namespace counted_heap
