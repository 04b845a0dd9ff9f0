/*
 * Splits a snippet into pieces line by line: a line with a tab is a marked word (the text before
 * the tab), an empty line starts a new passage, and neighbouring plain lines of one passage are
 * joined into one piece.
 */
#include "snippet_pieces.h"

namespace corvidex_finder {

namespace {

std::string WithoutControlCharacters(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    // Control characters and DEL become spaces in the piece's text.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return clean;
}

}  // namespace

std::vector<SnippetPiece> ParseSnippet(std::string_view snippet) {
  std::vector<SnippetPiece> pieces;
  bool newPassage = false;
  while (!snippet.empty()) {
    const std::size_t end = snippet.find('\n');
    std::string_view line = snippet.substr(0, end);
    snippet = end == std::string_view::npos ? std::string_view() : snippet.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      // An empty line before any piece marks no passage start, so the first piece never gets one.
      newPassage = !pieces.empty();
      continue;
    }
    const std::size_t tab = line.find('\t');
    SnippetPiece piece;
    piece.marked = tab != std::string_view::npos;
    piece.text = WithoutControlCharacters(line.substr(0, tab));
    // A line that is empty before its tab is dropped, but a pending passage start carries to the
    // next piece.
    if (piece.text.empty()) continue;
    piece.passageStart = newPassage;
    newPassage = false;
    if (!piece.marked && !piece.passageStart && !pieces.empty() && !pieces.back().marked) {
      pieces.back().text += piece.text;
      continue;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace corvidex_finder
