// The language of the search box and of corvidex-search's words: what people type ("紅葉 from:山田 after:2009-08
// -広告 folder:受信箱") read into what the full-text library can evaluate, a phrase in its default syntax and
// attribute expressions, with an account of how it was read for the window and the console to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "index_search.h"

namespace corvidex_search {

// The moment a query is read and the local time zone: relative dates ("today", "7d") count from it and plain days
// ("2009-08-14") are local days.
struct QueryClock {
  long long nowUtcSeconds = 0;  // seconds since 1970-01-01 UTC
  int utcOffsetMinutes = 0;     // local time minus UTC, e.g. 540 in Japan
};

struct UnderstoodQuery {
  SearchQuery query;                       // phrase (the library's default syntax) and attribute expressions; the
                                           // caller sets maxHits
  std::vector<std::string> wordsToMark;    // the words and phrases a snippet marks (none of the excluded ones)
  bool hasWords = false;                   // false: only filters, so the caller sorts newest first by default
  std::string reading;                     // how the query was read, for display (UTF-8), e.g.
                                           // "from:\"山田\" after:2009-08-01 \"紅葉\" -\"広告\""
  std::vector<std::string> notUnderstood;  // pieces taken as plain words instead (e.g. "after:2009-13"), to tell
};

// Reads a query (UTF-8). Never fails: what cannot be read as an operator is searched as plain words and listed in
// notUnderstood. An empty query gives an empty phrase and no expressions.
UnderstoodQuery UnderstandQuery(std::string_view utf8, const QueryClock& clock);

}  // namespace corvidex_search
