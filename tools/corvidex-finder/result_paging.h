// Paging through a long list of hits: which hits a page holds and what the window says about it.
#pragma once

#include <string>

namespace corvidex_finder {

// Hits read and shown at a time.
constexpr int kPageSize = 100;

struct PagePosition {
  int skip = 0;   // hits before the page
  int total = 0;  // hits of the whole search

  int First() const { return total == 0 ? 0 : skip + 1; }  // rank of the page's first hit, from 1
  int Last(int pageSize = kPageSize) const;                // rank of its last hit
  bool HasPrevious() const { return skip > 0; }
  bool HasNext(int pageSize = kPageSize) const { return skip + pageSize < total; }
};

// Where the next and the previous page begin; a page that would pass either end stays at it.
int NextPageSkip(const PagePosition& page, int pageSize = kPageSize);
int PreviousPageSkip(const PagePosition& page, int pageSize = kPageSize);

// A count with thousands separators: 12345 -> "12,345".
std::string GroupDigits(int count);

}  // namespace corvidex_finder
