// Snippets: the text around the words a search looked for, in the library's line form. Every line ends with a line
// feed and is one piece of the text; a piece that is one of the words holds the text as written, a tab and the
// word as asked for (the caller marks such pieces); an empty line stands between passages that are not adjacent.
// The first hwidth characters come first, then awidth characters around each occurrence of a word, in the order of
// the text, until wwidth characters are shown. Widths count characters; words are found ignoring letter case.
#include <algorithm>
#include <string>
#include <vector>

#include "c_memory.h"
#include "document.h"
#include "exports.h"
#include "utf8_text.h"

using namespace estraier_standin;

namespace {

struct Character {
  std::string bytes;   // as written
  std::string folded;  // letter case folded
};

std::vector<Character> SplitCharacters(std::string_view text) {
  std::vector<Character> characters;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    DecodeAt(text, pos);
    Character c;
    c.bytes = std::string(text.substr(start, pos - start));
    c.folded = FoldCase(c.bytes);
    characters.push_back(std::move(c));
  }
  return characters;
}

struct Occurrence {
  size_t start;
  size_t length;  // characters
  std::string word;
};

// Occurrences of the words, leftmost first; at one place the longest word wins, and occurrences never overlap.
std::vector<Occurrence> FindOccurrences(const std::vector<Character>& text, const std::vector<std::string>& words) {
  std::vector<std::pair<std::vector<std::string>, std::string>> wanted;  // folded characters, word as given
  for (const std::string& word : words) {
    std::vector<std::string> folded;
    for (const Character& c : SplitCharacters(word)) {
      if (c.folded != " ") folded.push_back(c.folded);
    }
    if (!folded.empty()) wanted.emplace_back(std::move(folded), word);
  }
  std::vector<Occurrence> found;
  for (size_t pos = 0; pos < text.size();) {
    const Occurrence* best = nullptr;
    Occurrence candidate{};
    for (const auto& [folded, word] : wanted) {
      if (pos + folded.size() > text.size()) continue;
      bool equal = true;
      for (size_t i = 0; equal && i < folded.size(); ++i) equal = text[pos + i].folded == folded[i];
      if (equal && (!best || folded.size() > best->length)) {
        candidate = Occurrence{pos, folded.size(), word};
        best = &candidate;
      }
    }
    if (best) {
      found.push_back(candidate);
      pos += candidate.length;
    } else {
      ++pos;
    }
  }
  return found;
}

std::string MakeSnippet(std::string_view textBytes, const CBLIST* words, int wwidth, int hwidth, int awidth) {
  const std::vector<Character> text = SplitCharacters(textBytes);
  const std::vector<Occurrence> occurrences = FindOccurrences(text, words ? words->items : std::vector<std::string>{});
  const size_t whole = static_cast<size_t>(std::max(wwidth, 0));
  const size_t around = static_cast<size_t>(std::max(awidth, 0));

  // The characters shown, as ranges [first, last) in the order of the text, cut where wwidth is reached.
  std::vector<bool> shown(text.size(), false);
  size_t budget = whole;
  auto show = [&](size_t first, size_t last) {
    for (size_t i = first; i < std::min(last, text.size()) && budget > 0; ++i) {
      if (!shown[i]) {
        shown[i] = true;
        --budget;
      }
    }
  };
  show(0, static_cast<size_t>(std::max(hwidth, 0)));
  for (const Occurrence& o : occurrences) {
    if (budget == 0) break;
    const size_t first = o.start > around / 2 ? o.start - around / 2 : 0;
    // The word itself first, so that it is never cut by the budget, then what lies around it.
    show(o.start, o.start + o.length);
    show(first, o.start + o.length + around / 2);
  }

  std::string snippet;
  size_t next = 0;  // the occurrence that may start at or after the current character
  bool inPassage = false, anyPassage = false;
  std::string plain;
  auto flushPlain = [&] {
    if (!plain.empty()) snippet += plain + "\n";
    plain.clear();
  };
  for (size_t i = 0; i < text.size();) {
    if (!shown[i]) {
      if (inPassage) flushPlain();
      inPassage = false;
      ++i;
      continue;
    }
    if (!inPassage && anyPassage) snippet += "\n";  // between passages that are not adjacent
    inPassage = anyPassage = true;
    while (next < occurrences.size() && occurrences[next].start < i) ++next;
    if (next < occurrences.size() && occurrences[next].start == i) {
      const Occurrence& o = occurrences[next];
      flushPlain();
      std::string written;
      for (size_t k = 0; k < o.length; ++k) written += text[i + k].bytes;
      snippet += written + "\t" + o.word + "\n";
      i += o.length;
      continue;
    }
    plain += text[i].bytes;
    ++i;
  }
  flushPlain();
  return snippet;
}

}  // namespace

extern "C" {

char* est_doc_make_snippet(ESTDOC* doc, const CBLIST* words, int wwidth, int hwidth, int awidth) {
  if (!doc) return nullptr;
  return MallocCopy(MakeSnippet(CatTexts(*doc), words, wwidth, hwidth, awidth));
}

char* est_str_make_snippet(const char* str, const CBLIST* words, int wwidth, int hwidth, int awidth) {
  if (!str) return nullptr;
  return MallocCopy(MakeSnippet(NormalizeText(str), words, wwidth, hwidth, awidth));
}

}  // extern "C"
