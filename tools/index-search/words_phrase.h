// The library's search phrase for the words that a user typed: every word must occur, anywhere in the message.
// In the library's default syntax, words separated by spaces are one phrase whose words must stand next to each
// other, so the words are joined by the operator AND; a word that holds spaces stays such a phrase.
#pragma once

#include <string>
#include <vector>

namespace corvidex_search {

// The words joined by " AND ". AND, OR and ANDNOT typed in capitals between two words stay the operators they
// are ("a OR b" finds either). Such a word with no word on one side (at either end, or next to another operator)
// can join nothing: it is searched as the word itself, in small letters, as the library ignores letter case and
// reads only capitals as operators. No words: an empty phrase.
std::string PhraseOfWords(const std::vector<std::string>& words);

}  // namespace corvidex_search
