// The tokens that phrase search compares, and what "adjacent" means. Folded text is read as a sequence of tokens:
// a run of letters and digits of a spaced script (Latin, Greek, Cyrillic) is one token; every other character that
// is not a blank is a token of its own (each Japanese, Chinese or Korean character, each punctuation mark or
// symbol). Blanks separate tokens and are no tokens; each token records whether a blank came right before it.
// Words of a phrase are adjacent in a text when their tokens follow each other there with nothing but blanks
// between them; a blank in the text is only allowed where the phrase has one too (between its words), because
// the index words of East Asian text are the pairs of characters written together (words.h), so "紅葉狩り" can
// only be looked up in texts that write it without a blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace estraier_standin {

struct PhraseToken {
  std::size_t start = 0;  // byte offset in the tokenised text
  std::size_t size = 0;
  bool blankBefore = false;
};

// The tokens of folded (case-folded, normalised) text. The text must outlive the tokens' use.
std::vector<PhraseToken> TokenizeForPhrase(std::string_view foldedText);

// A phrase of one or more words, ready to be found in tokenised texts.
class TokenSequence {
 public:
  // folded: the words of the phrase, folded, separated by single spaces.
  explicit TokenSequence(std::string folded);
  bool Empty() const { return tokens_.empty(); }
  // The words of the phrase as written (folded), for the index words every match holds.
  const std::vector<std::string>& Words() const { return words_; }
  // How often the phrase occurs in a text with these tokens.
  int CountIn(std::string_view text, const std::vector<PhraseToken>& tokens) const;

 private:
  std::string text_;
  std::vector<PhraseToken> tokens_;
  std::vector<std::string> words_;
};

}  // namespace estraier_standin
