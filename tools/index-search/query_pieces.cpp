/*
 * Splits a folded query into pieces, left to right, with one cursor over the text. Spaces between
 * pieces are skipped. Each piece is then read as a lone minus, a connective, a quoted phrase, a
 * filter of a known key or a plain word. Its text and its source as typed are kept.
 */
#include "query_pieces.h"

#include <optional>
#include <utility>

#include "query_text.h"

namespace corvidex_search {

namespace {

std::optional<QueryKey> KnownKey(std::string_view name) {
  const std::string lower = LowerAscii(name);
  for (const auto& [keyName, key] : kQueryKeyNames) {
    if (lower == keyName) return key;
  }
  return std::nullopt;
}

}  // namespace

bool IsQueryKey(std::string_view name) { return KnownKey(name).has_value(); }

namespace {

class PieceReader {
 public:
  explicit PieceReader(std::string_view text) : text_(text) {}

  std::vector<QueryPiece> ReadAll() {
    std::vector<QueryPiece> pieces;
    while (true) {
      while (pos_ < text_.size() && IsQuerySpace(text_[pos_])) ++pos_;
      if (pos_ >= text_.size()) return pieces;
      pieces.push_back(ReadPiece());
    }
  }

 private:
  bool AtEnd(std::size_t at) const { return at >= text_.size() || IsQuerySpace(text_[at]); }

  // The word that joins pieces standing alone at at, or null.
  const QueryConnectiveWord* ConnectiveAt(std::size_t at) const {
    for (const QueryConnectiveWord& joining : kQueryConnectives) {
      // A connective must be followed by a space or the end, so "ORDER" is a word. For "ANDNOT"
      // the entry AND fails because N follows it, and the later entry ANDNOT matches.
      if (text_.substr(at).starts_with(joining.word) && AtEnd(at + joining.word.size())) return &joining;
    }
    return nullptr;
  }

  static QueryPiece::Kind KindOf(QueryConnective connective) {
    switch (connective) {
      case QueryConnective::kOr:
        return QueryPiece::Kind::kOr;
      case QueryConnective::kAnd:
        return QueryPiece::Kind::kAnd;
      case QueryConnective::kAndNot:
        return QueryPiece::Kind::kAndNot;
    }
    return QueryPiece::Kind::kWord;
  }

  // The text up to the next quote (or the end), the closing quote passed over; pos_ stands on the opening quote.
  std::string ReadQuoted() {
    // The cursor steps past the opening quote before the search, so that quote cannot close the
    // phrase. With no closing quote the phrase runs to the end, and "" gives an empty phrase.
    const std::size_t open = pos_++;
    const std::size_t close = text_.find('"', pos_);
    const std::size_t end = close == std::string_view::npos ? text_.size() : close;
    std::string inside(text_.substr(open + 1, end - open - 1));
    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
    return inside;
  }

  QueryPiece ReadPiece() {
    const std::size_t start = pos_;
    QueryPiece piece;
    const auto finish = [&](QueryPiece::Kind kind) {
      piece.kind = kind;
      // The source spans from the piece's first character, the '-' included, to where the cursor
      // stopped, the closing quote included.
      piece.source = std::string(text_.substr(start, pos_ - start));
      return piece;
    };
    // Connectives are looked for only when no '-' precedes, so "-OR" reads as the word OR left
    // out.
    if (text_[pos_] == '-') {
      if (AtEnd(pos_ + 1)) {
        ++pos_;
        return finish(QueryPiece::Kind::kLoneMinus);
      }
      piece.excluded = true;
      ++pos_;
    } else if (const QueryConnectiveWord* joining = ConnectiveAt(pos_)) {
      pos_ += joining->word.size();
      return finish(KindOf(joining->connective));
    }
    if (text_[pos_] == '"') {
      piece.text = ReadQuoted();
      return finish(QueryPiece::Kind::kPhrase);
    }
    const std::size_t runStart = pos_;
    while (pos_ < text_.size() && !IsQuerySpace(text_[pos_]) && text_[pos_] != '"') ++pos_;
    const std::string_view run = text_.substr(runStart, pos_ - runStart);
    const std::size_t colon = run.find(':');
    // Only the first colon parts key from value. "12:30" has the key 12, which is not known, so it
    // stays a word, and "from:a:b" has the value a:b.
    const std::optional<QueryKey> key = colon == std::string_view::npos ? std::nullopt : KnownKey(run.substr(0, colon));
    if (!key) {
      piece.text = std::string(run);
      return finish(QueryPiece::Kind::kWord);
    }
    piece.key = *key;
    // A quoted value is read only when the colon ends the run and a quote follows at once. A bare
    // "from:" followed by a space gets an empty value.
    if (colon + 1 == run.size() && pos_ < text_.size() && text_[pos_] == '"') {
      piece.text = ReadQuoted();
    } else {
      piece.text = std::string(run.substr(colon + 1));
    }
    return finish(QueryPiece::Kind::kFilter);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<QueryPiece> SplitQueryPieces(std::string_view folded) { return PieceReader(folded).ReadAll(); }

}  // namespace corvidex_search
