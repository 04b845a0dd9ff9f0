/*
 * Parses a search phrase into clauses and tests document text against them. The constructor
 * normalises the phrase and passes it to the reader for its syntax. Both readers gather words
 * until a phrase ends, and AddPhrase then either adds it as an alternative to the last clause
 * (after OR) or starts a new clause, marked excluded after ANDNOT. Match folds and tokenises a
 * text once, then counts each clause's alternatives in it. RequiredWords hashes the words of
 * wanted clauses that have a single alternative.
 */
#include "phrase.h"

#include <algorithm>

#include "utf8_text.h"
#include "words.h"

namespace estraier_standin {

Phrase::Phrase(const std::string& phrase, bool simpleSyntax) {
  const std::string normalized = NormalizeText(phrase);
  if (simpleSyntax) {
    ReadSimpleSyntax(normalized);
  } else {
    ReadDefaultSyntax(normalized);
  }
}

void Phrase::AddPhrase(std::string words, Joint joint) {
  TokenSequence sequence(FoldCase(words));
  if (sequence.Empty()) return;
  // An OR with no clause before it starts a clause of its own, just as AND would.
  if (joint == Joint::kOr && !clauses_.empty()) {
    clauses_.back().alternatives.push_back(std::move(sequence));
  } else {
    Clause clause;
    clause.alternatives.push_back(std::move(sequence));
    clause.excluded = joint == Joint::kAndNot;
    clauses_.push_back(std::move(clause));
  }
}

void Phrase::ReadDefaultSyntax(const std::string& normalized) {
  std::string words;  // the words of the phrase being read
  Joint joint = Joint::kAnd;
  bool termOpen = false;  // something stands since the last AND or ANDNOT
  auto endPhrase = [&] {
    if (words.empty()) return;
    AddPhrase(std::move(words), joint);
    words.clear();
    joint = Joint::kAnd;
  };
  std::size_t pos = 0;
  while (pos < normalized.size()) {
    std::size_t end = normalized.find(' ', pos);
    if (end == std::string::npos) end = normalized.size();
    const std::string token = normalized.substr(pos, end - pos);
    pos = end + 1;
    if (token == "AND" || token == "OR" || token == "ANDNOT") {
      if (!termOpen && words.empty()) continue;  // nothing before it: the library passes over it
      endPhrase();
      joint = token == "AND" ? Joint::kAnd : token == "OR" ? Joint::kOr : Joint::kAndNot;
      // After AND or ANDNOT, termOpen is false, so a second operator is skipped with the joint
      // kept: in "a AND ANDNOT b", the ANDNOT is passed over and b is ANDed.
      termOpen = token == "OR";
    } else if (token == "[UVSET]") {
      endPhrase();
      universal_ = true;
      termOpen = true;
    } else if (!token.empty()) {
      words += (words.empty() ? "" : " ") + token;
      termOpen = true;
    }
  }
  // A trailing operator leaves no words, so nothing is added and the operator is dropped.
  endPhrase();
}

void Phrase::ReadSimpleSyntax(const std::string& normalized) {
  std::string words;
  Joint joint = Joint::kAnd;
  bool quoted = false;
  auto endPhrase = [&] {
    if (words.empty()) return;
    AddPhrase(std::move(words), joint);
    words.clear();
    joint = Joint::kAnd;
  };
  for (const char c : normalized) {
    if (quoted) {
      if (c == '"') {
        quoted = false;
        endPhrase();
      } else {
        // Inside quotes, spaces are kept, so all the quoted words become one phrase.
        words += c;
      }
    } else if (c == '"') {
      endPhrase();
      quoted = true;
    } else if (c == ' ') {
      endPhrase();
    } else if (c == '|') {
      // endPhrase leaves the joint alone when no words are pending, so the OR survives the spaces
      // around it: in "a | b" it reaches b.
      endPhrase();
      joint = Joint::kOr;
    } else if (c == '!' && words.empty()) {
      joint = Joint::kAndNot;
    } else {
      words += c;
    }
  }
  endPhrase();
}

std::optional<int> Phrase::Match(const std::string& text) const {
  const std::string folded = FoldCase(text);
  const std::vector<PhraseToken> tokens = TokenizeForPhrase(folded);
  int score = 0;
  bool anyWanted = universal_;
  for (const auto& clause : clauses_) {
    int found = 0;
    for (const auto& sequence : clause.alternatives) found += sequence.CountIn(folded, tokens);
    if (clause.excluded) {
      // A single occurrence of an excluded phrase rejects the text.
      if (found > 0) return std::nullopt;
    } else {
      if (found == 0) return std::nullopt;
      // The score sums occurrences over all alternatives: for "a OR b", with a found twice and b
      // once, the clause adds 3.
      score += found;
      anyWanted = true;
    }
  }
  if (!anyWanted) return std::nullopt;  // only exclusions: nothing is wanted
  return score;
}

std::vector<uint64_t> Phrase::RequiredWords() const {
  // Each word of a phrase is found with no blank inside it, so its runs and its pairs of East Asian characters
  // stand in the text just as the index words of the text were cut.
  std::vector<uint64_t> hashes;
  for (const auto& clause : clauses_) {
    // A clause with several alternatives is skipped, because a matching document may hold only one
    // of them.
    if (clause.excluded || clause.alternatives.size() != 1) continue;
    for (const std::string& word : clause.alternatives.front().Words()) RequiredWordHashes(word, hashes);
  }
  // Sorting and removing duplicates leaves one hash for each index word, however often it repeats.
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  return hashes;
}

}  // namespace estraier_standin
