// The search that the window's box asks for: its text read by the query language that corvidex-search reads too
// (query_language.h), and the order of the hits, which follows the query unless the user picked one at a heading.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index_search.h"
#include "query_language.h"

namespace corvidex_finder {

enum class HitOrder {
  kRelevance,  // the library's own order: by score with words, by document id without
  kNewest,     // by the message's date, newest first
  kOldest,     // by the message's date, oldest first
};

// The order picked at a column heading, and the query it was picked for (FinderQuery::meaning).
struct OrderChoice {
  std::optional<HitOrder> order;
  std::string forMeaning;
};

struct FinderQuery {
  corvidex_search::SearchQuery query;      // phrase and attribute expressions
  HitOrder order = HitOrder::kRelevance;   // in use: picked at a heading, or the query's default
  std::string orderExpression;             // the library's order expression; empty: its own
  std::vector<std::string> words;          // the words to mark in a snippet
  std::string reading;                     // how the box was read, for the line under it
  std::vector<std::string> notUnderstood;  // pieces searched as plain words or left out
  std::vector<std::string> unavailable;    // pieces left out that ask for a regular expression ("[RX] ^見積")
  std::string meaning;                     // phrase and expressions in one text: equal for queries that search alike

  // Nothing to search: no words and no condition.
  bool Empty() const { return query.phrase.empty() && query.attributeExpressions.empty(); }
};

// The order when none was picked: newest first when the query has no words (only from:, dates and the like), where
// the library has no score to rank by and the latest mail is what people look for; by relevance when it has words.
HitOrder DefaultOrder(bool hasWords);

// The library's order expression for an order: "@cdate NUMD", "@cdate NUMA", or empty for its own.
std::string OrderExpression(HitOrder order);

// Reads the box. A choice made at a heading holds while the box means the same query (blanks added or a word
// retyped change nothing); a different query goes back to its default order, so that the rule above is what the
// user sees for every new search.
FinderQuery BuildFinderQuery(std::string_view boxText, const OrderChoice& choice,
                             const corvidex_search::QueryClock& clock);

}  // namespace corvidex_finder
