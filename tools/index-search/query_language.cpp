#include "query_language.h"

namespace corvidex_search {

UnderstoodQuery UnderstandQuery(std::string_view utf8, const QueryClock&) {
  UnderstoodQuery understood;
  understood.query.phrase = std::string(utf8);
  understood.hasWords = !utf8.empty();
  if (!utf8.empty()) understood.wordsToMark.emplace_back(utf8);
  understood.reading = std::string(utf8);
  return understood;
}

}  // namespace corvidex_search
