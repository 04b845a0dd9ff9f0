/*
 * Builds the library's phrase from a list of words. Each word is joined by AND. A capital operator
 * is kept as an operator only between two plain words, and is otherwise lowered into a word.
 */
#include "words_phrase.h"

namespace corvidex_search {

namespace {

bool IsOperator(const std::string& word) { return word == "AND" || word == "OR" || word == "ANDNOT"; }

std::string InSmallLetters(std::string word) {
  for (char& c : word) c = static_cast<char>(c - 'A' + 'a');
  return word;
}

}  // namespace

std::string PhraseOfWords(const std::vector<std::string>& words) {
  std::string phrase;
  bool afterWord = false;  // the last thing written is a word, so an operator may follow
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // For example, "a OR OR b" gives "a AND or OR b": the first OR is followed by an operator, and
    // the second joins a and b.
    const bool joins = IsOperator(word) && afterWord && i + 1 < words.size() && !IsOperator(words[i + 1]);
    if (joins) {
      phrase += " " + word + " ";
      afterWord = false;
      continue;
    }
    if (afterWord) phrase += " AND ";
    phrase += IsOperator(word) ? InSmallLetters(word) : word;
    afterWord = true;
  }
  return phrase;
}

}  // namespace corvidex_search
