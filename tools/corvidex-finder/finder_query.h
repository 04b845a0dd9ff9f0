// The search that the window's fields ask for: the words of the search box and the optional filters, as the
// condition that corvidex-search would build from the same words and --attr expressions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "index_search.h"

namespace corvidex_finder {

// What the user typed, in UTF-8.
struct FinderFields {
  std::string words;     // the search box: words separated by spaces (the ideographic space counts too)
  std::string sender;    // part of the sender, letter case ignored; empty: any
  std::string subject;   // part of the subject, letter case ignored; empty: any
  std::string dateFrom;  // first day, "YYYY-MM-DD" or "YYYY/MM/DD"; empty: no lower bound
  std::string dateTo;    // last day, the same forms; empty: no upper bound
};

enum class HitOrder {
  kRelevance,  // the library's own order: by score with words, by document id without
  kNewest,     // by the message's date, newest first
  kOldest,     // by the message's date, oldest first
};

enum class FieldProblem {
  kNone,
  kNothingToSearch,  // no words and no filter
  kBadDateFrom,      // the first day is no date
  kBadDateTo,        // the last day is no date
  kDatesReversed,    // the last day lies before the first
};

struct FinderQuery {
  corvidex_search::SearchQuery query;  // phrase and attribute expressions
  std::string order;                   // the library's order expression; empty: its own
  std::vector<std::string> words;      // the words to mark in a snippet (no operators)
  FieldProblem problem = FieldProblem::kNone;

  bool Ok() const { return problem == FieldProblem::kNone; }
};

// The words of a search box: split at ASCII blanks and the ideographic space (U+3000), empty ones dropped.
std::vector<std::string> SplitWords(const std::string& text);

// Builds the query. The words are joined by AND as corvidex-search joins its WORDS (words_phrase.h), so that they
// are all required wherever they stand (and OR, ANDNOT in capitals between words work the same). The sender and subject
// become "@author ISTRINC" and "@title ISTRINC" expressions; the days become "@cdate NUMGE" and "@cdate NUMLT"
// expressions on whole days of the local time zone, utcOffsetMinutes east of UTC (Japan: 540), the form in which the
// library compares the messages' own dates.
FinderQuery BuildFinderQuery(const FinderFields& fields, HitOrder order, int utcOffsetMinutes);

// The words of a phrase that a snippet marks: every word but the library's operators (AND, OR, ANDNOT) and
// bracketed keywords such as [UVSET].
std::vector<std::string> WordsToMark(const std::vector<std::string>& phraseWords);

}  // namespace corvidex_finder
