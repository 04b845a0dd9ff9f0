#include "phrase_tokens.h"

#include "utf8_text.h"

namespace estraier_standin {
namespace {

// A blank between tokens: the space that normalisation leaves of every blank and control character, and the
// no-break spaces that mail text carries.
bool IsBlank(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x202F; }

}  // namespace

std::vector<PhraseToken> TokenizeForPhrase(std::string_view text) {
  std::vector<PhraseToken> tokens;
  bool blankBefore = false;
  bool inRun = false;  // the last token is a run of a spaced script that may go on
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = DecodeAt(text, pos);
    if (IsBlank(c)) {
      blankBefore = true;
      inRun = false;
      continue;
    }
    const bool spaced = IsSpacedWordCharacter(c);
    if (spaced && inRun) {
      tokens.back().size = pos - tokens.back().start;
      continue;
    }
    tokens.push_back(PhraseToken{start, pos - start, blankBefore});
    blankBefore = false;
    inRun = spaced;
  }
  return tokens;
}

TokenSequence::TokenSequence(std::string folded) : text_(std::move(folded)), tokens_(TokenizeForPhrase(text_)) {
  std::size_t pos = 0;
  while (pos < text_.size()) {
    std::size_t end = text_.find(' ', pos);
    if (end == std::string::npos) end = text_.size();
    if (end > pos) words_.push_back(text_.substr(pos, end - pos));
    pos = end + 1;
  }
}

int TokenSequence::CountIn(std::string_view text, const std::vector<PhraseToken>& tokens) const {
  if (tokens_.empty() || tokens.size() < tokens_.size()) return 0;
  const std::string_view own(text_);
  auto same = [&](const PhraseToken& a, const PhraseToken& b) {
    return text.substr(a.start, a.size) == own.substr(b.start, b.size);
  };
  int count = 0;
  for (std::size_t first = 0; first + tokens_.size() <= tokens.size(); ++first) {
    bool match = true;
    for (std::size_t k = 0; k < tokens_.size() && match; ++k) {
      const PhraseToken& found = tokens[first + k];
      match = same(found, tokens_[k]) && (k == 0 || !found.blankBefore || tokens_[k].blankBefore);
    }
    if (match) ++count;
  }
  return count;
}

}  // namespace estraier_standin
