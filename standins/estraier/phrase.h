// Search phrases, in the library's two syntaxes.
//
// The default syntax: words separated by spaces form one phrase, whose words must occur adjacent and in that order
// (phrase_tokens.h says what adjacent means). The operators AND, OR and ANDNOT (upper case, standing alone between
// spaces) join phrases: AND wants both, OR makes the phrases on both sides alternatives (it binds tighter than AND
// and ANDNOT: "a OR b AND c" wants a or b, and c), ANDNOT excludes the phrase after it with its alternatives. An
// operator with nothing before it since the last AND or ANDNOT (at the start, or right after AND or ANDNOT) is
// ignored, so "ANDNOT a" wants a and "a AND ANDNOT b" wants both; one with nothing after it too. "[UVSET]" matches
// every document. Quotes have no meaning here:
// they are characters to be found like any other.
//
// The simplified syntax (ESTCONDSIMPLE): words separated by spaces must all occur, anywhere; "|" between words makes
// them alternatives; "!" before a word (or a quoted phrase) excludes it; a "quoted phrase" is one phrase, its words
// adjacent. AND, OR and ANDNOT are words there like any other.
//
// Texts and phrases are normalised as documents normalise their texts and compared with letter case folded. A
// phrase of only exclusions finds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "phrase_tokens.h"

namespace estraier_standin {

class Phrase {
 public:
  Phrase(const std::string& phrase, bool simpleSyntax);

  // True when the phrase has no words (and so sets no condition).
  bool Empty() const { return clauses_.empty() && !universal_; }
  // True when "[UVSET]" stands in the phrase: its documents are the stored ones, not those the words name.
  bool Universal() const { return universal_; }

  // The document's score when it matches (the number of occurrences of the wanted phrases), else nullopt. The
  // text is the document's texts and hidden texts joined by spaces, already normalised; it is folded here.
  std::optional<int> Match(const std::string& text) const;

  // The index words (words.h) that every matching document holds: those of each word of each wanted phrase that
  // has no alternative. A document without one of them cannot match, so an index of words can pass it over.
  std::vector<uint64_t> RequiredWords() const;

 private:
  struct Clause {
    std::vector<TokenSequence> alternatives;
    bool excluded = false;
  };
  enum class Joint { kAnd, kOr, kAndNot };

  void ReadDefaultSyntax(const std::string& normalized);
  void ReadSimpleSyntax(const std::string& normalized);
  // Adds a phrase (folded words separated by single spaces) as the joint says; an empty one is dropped.
  void AddPhrase(std::string words, Joint joint);

  std::vector<Clause> clauses_;
  bool universal_ = false;
};

}  // namespace estraier_standin
