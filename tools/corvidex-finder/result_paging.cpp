/*
 * Works out the ranks a page spans and where the neighbouring pages begin from a PagePosition, and
 * groups digits for display.
 */
#include "result_paging.h"

#include <algorithm>

namespace corvidex_finder {

// E.g. skip 200, size 100, total 250 gives 250.
int PagePosition::Last(int pageSize) const { return std::min(skip + pageSize, total); }

int NextPageSkip(const PagePosition& page, int pageSize) {
  return page.HasNext(pageSize) ? page.skip + pageSize : page.skip;
}

int PreviousPageSkip(const PagePosition& page, int pageSize) { return std::max(0, page.skip - pageSize); }

std::string GroupDigits(int count) {
  const std::string digits = std::to_string(count);
  const std::size_t sign = count < 0 ? 1 : 0;
  std::string grouped = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    // A comma goes before each digit with a multiple of three digits after it: "12345" gives
    // "12,345"; a minus sign stays in front.
    if (i > sign && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace corvidex_finder
