// The pieces of a folded query (FoldQueryText), as they stand, before any meaning is given to them: words, quoted
// phrases, "key:value" filters, the OR between alternatives, and the '-' that leaves a piece out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "query_vocabulary.h"

namespace corvidex_search {

struct QueryPiece {
  enum class Kind {
    kWord,       // a run of characters without spaces or quotes
    kPhrase,     // the text between two quotes (or a quote and the end)
    kFilter,     // a known key, a colon and a value (bare or quoted); the value may be empty
    kOr,         // "OR" (capitals) or '|' standing alone
    kAnd,        // "AND" (capitals) standing alone: the library's way of saying what words do anyway
    kAndNot,     // "ANDNOT" (capitals) standing alone: the library's way of saying '-' before the next piece
    kLoneMinus,  // a '-' followed by a space or the end
  };
  Kind kind = Kind::kWord;
  bool excluded = false;  // a '-' stood before it
  QueryKey key = QueryKey::kFrom;
  std::string text;    // the word, the phrase or the filter's value
  std::string source;  // the piece as typed (folded), '-' included
};

// True when name (folded; letter case ignored) is a key of the language, the part before a filter's colon.
bool IsQueryKey(std::string_view name);

// The pieces of a folded query, in order. A quote inside a word ends the word and opens a phrase; a filter's value
// may be quoted right after the colon ('from:"山田 太郎"'); a key that is not known makes a plain word ("re:",
// "12:30", "http://..."). Keys ignore letter case; the Japanese names 差出人, 宛先, 件名, フォルダ(ー) and
// ファイル名 stand for from, to, subject, folder and filename, in: for folder and file: for filename.
std::vector<QueryPiece> SplitQueryPieces(std::string_view folded);

}  // namespace corvidex_search
