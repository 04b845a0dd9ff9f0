#include "query_pieces.h"

#include <optional>
#include <utility>

#include "query_text.h"

namespace corvidex_search {

namespace {

std::optional<QueryKey> KnownKey(std::string_view name) {
  static const std::pair<std::string_view, QueryKey> kKeys[] = {
      {"from", QueryKey::kFrom},
      {"to", QueryKey::kTo},
      {"cc", QueryKey::kCc},
      {"subject", QueryKey::kSubject},
      {"folder", QueryKey::kFolder},
      {"in", QueryKey::kFolder},
      {"after", QueryKey::kAfter},
      {"before", QueryKey::kBefore},
      {"date", QueryKey::kDate},
      {"has", QueryKey::kHas},
      {"filename", QueryKey::kFileName},
      {"file", QueryKey::kFileName},
      {"\xE5\xB7\xAE\xE5\x87\xBA\xE4\xBA\xBA", QueryKey::kFrom},                              // 差出人
      {"\xE5\xAE\x9B\xE5\x85\x88", QueryKey::kTo},                                            // 宛先
      {"\xE4\xBB\xB6\xE5\x90\x8D", QueryKey::kSubject},                                       // 件名
      {"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80", QueryKey::kFolder},                // フォルダ
      {"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\xE3\x83\xBC", QueryKey::kFolder},    // フォルダー
      {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D", QueryKey::kFileName},  // ファイル名
  };
  const std::string lower = LowerAscii(name);
  for (const auto& [keyName, key] : kKeys) {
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

  // The text up to the next quote (or the end), the closing quote passed over; pos_ stands on the opening quote.
  std::string ReadQuoted() {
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
      piece.source = std::string(text_.substr(start, pos_ - start));
      return piece;
    };
    if (text_[pos_] == '-') {
      if (AtEnd(pos_ + 1)) {
        ++pos_;
        return finish(QueryPiece::Kind::kLoneMinus);
      }
      piece.excluded = true;
      ++pos_;
    } else if (text_[pos_] == '|' && AtEnd(pos_ + 1)) {
      ++pos_;
      return finish(QueryPiece::Kind::kOr);
    } else if (text_.substr(pos_).starts_with("OR") && AtEnd(pos_ + 2)) {
      pos_ += 2;
      return finish(QueryPiece::Kind::kOr);
    } else if (text_.substr(pos_).starts_with("AND") && AtEnd(pos_ + 3)) {
      pos_ += 3;
      return finish(QueryPiece::Kind::kAnd);
    } else if (text_.substr(pos_).starts_with("ANDNOT") && AtEnd(pos_ + 6)) {
      pos_ += 6;
      return finish(QueryPiece::Kind::kAndNot);
    }
    if (text_[pos_] == '"') {
      piece.text = ReadQuoted();
      return finish(QueryPiece::Kind::kPhrase);
    }
    const std::size_t runStart = pos_;
    while (pos_ < text_.size() && !IsQuerySpace(text_[pos_]) && text_[pos_] != '"') ++pos_;
    const std::string_view run = text_.substr(runStart, pos_ - runStart);
    const std::size_t colon = run.find(':');
    const std::optional<QueryKey> key = colon == std::string_view::npos ? std::nullopt : KnownKey(run.substr(0, colon));
    if (!key) {
      piece.text = std::string(run);
      return finish(QueryPiece::Kind::kWord);
    }
    piece.key = *key;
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
