// What corvidex-search asks the library for: its words read as the query language, its --attr expressions added,
// and the order of the hits.
#pragma once

#include <string>

#include "index_search.h"
#include "query_language.h"
#include "search_arguments.h"

namespace corvidex_search {

// The library's order of hits by the message's date, newest first.
inline constexpr const char* kNewestFirst = "@cdate NUMD";

struct SearchPlan {
  std::string queryText;       // the words joined into one query (SearchArguments::QueryText)
  UnderstoodQuery understood;  // the query as understood, before --attr
  SearchQuery query;           // the understood query with the --attr expressions after its own, and --max
  std::string order;           // the library's order expression: newest first when no word is wanted, else its
                               // own (relevance)
  std::string problem;         // not empty: there is nothing to search for, and this says why
  std::string unavailable;     // not empty: the query asks for a regular expression (a "[RX]" word, an --attr
                               // operator STRRX or ISTRRX), which the package's estraier.dll lacks; says which

  bool Ok() const { return problem.empty(); }
};

// A query that asks for a regular expression is refused as a whole (unavailable) rather than searched without it:
// the library would match nothing for it, and the rest alone would find more than was asked for.
SearchPlan PlanSearch(const SearchArguments& arguments, const QueryClock& clock);

// A line for the console's error stream when a part of the query was not understood: how it was read and what
// was ignored or searched as plain words. Empty when everything was understood.
std::string ReadingNote(const SearchPlan& plan);

// The first line of --json output: {"query":..,"reading":..,"phrase":..,"attributes":[..],"order":..,
// "notUnderstood":[..]} and a line feed. Hit lines have "rank" where this line has "query".
std::string FormatQueryJson(const SearchPlan& plan);

}  // namespace corvidex_search
