// A snippet of the full-text library read into the pieces that the preview shows, plain or marked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvidex_finder {

struct SnippetPiece {
  std::string text;           // UTF-8, as the message's text has it
  bool marked = false;        // one of the words searched for
  bool passageStart = false;  // the first piece of a passage after another one (shown after an ellipsis)

  bool operator==(const SnippetPiece&) const = default;
};

// Reads the library's snippet: one piece a line; a line "<text>\t<normalised word>" is a word found, shown as its
// text; an empty line parts two passages. Adjacent plain pieces are joined; control characters become spaces.
std::vector<SnippetPiece> ParseSnippet(std::string_view snippet);

}  // namespace corvidex_finder
