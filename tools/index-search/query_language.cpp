#include "query_language.h"

#include <algorithm>
#include <optional>

#include "index/message_document.h"
#include "query_dates.h"
#include "query_pieces.h"
#include "query_text.h"
#include "query_vocabulary.h"

namespace corvidex_search {

namespace {

// The earliest and latest moments and the widest time zones a query is read with, so that every date it names
// stays within the years 1000 to 9999.
constexpr long long kLatestNow = 253402128000LL;  // 9999-12-30T00:00:00Z
constexpr int kWidestOffsetMinutes = 24 * 60;

// A piece of text as the library's default syntax reads it as one phrase: its words, parted by single spaces,
// must occur next to each other in order. The library's operator words in capitals become small letters (its
// search ignores case) and brackets become spaces, so that nothing typed is taken as an operator or as a special
// phrase such as [UVSET].
std::string LibraryPhrase(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '[' || c == ']' || c == '"') c = ' ';
  }
  std::string phrase;
  std::size_t pos = 0;
  while (pos < spaced.size()) {
    const std::size_t start = spaced.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(spaced.find(' ', start), spaced.size());
    std::string word = spaced.substr(start, end - start);
    if (word == "AND" || word == "OR" || word == "ANDNOT") word = LowerAscii(word);
    if (!phrase.empty()) phrase += ' ';
    phrase += word;
    pos = end;
  }
  return phrase;
}

// A filter's value with its spaces squeezed and trimmed, as the library normalises attribute values.
std::string SqueezedValue(std::string_view value) {
  std::string squeezed;
  for (char c : value) {
    if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
    squeezed += c;
  }
  if (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

// A value as the reading shows it: quoted when it holds a space or could be read as something else.
std::string Shown(const std::string& value) {
  const bool plain = !value.empty() && value.find_first_of(" :\"") == std::string::npos && value[0] != '-' &&
                     value != "OR" && value != "|";
  return plain ? value : "\"" + value + "\"";
}

// Clauses of the phrase: each is one phrase or several alternatives (OR); excluded clauses are one phrase.
struct Clause {
  std::vector<std::string> alternatives;
  bool excluded = false;
};

class QueryBuilder {
 public:
  explicit QueryBuilder(const QueryClock& clock) : clock_(clock) {}

  void Add(const QueryPiece& typed) {
    if (patternPending_) {
      patternPending_ = false;
      if (typed.kind == QueryPiece::Kind::kWord || typed.kind == QueryPiece::Kind::kPhrase) {
        unavailable_.back() += " " + typed.source;
        return;
      }
    }
    if (IsRegularExpressionWildcard(typed)) {
      EndAlternatives();
      EndNot();
      unavailable_.push_back(typed.source);
      patternPending_ = true;
      return;
    }
    if (typed.kind == QueryPiece::Kind::kAnd) return;  // words are all required anyway
    if (typed.kind == QueryPiece::Kind::kAndNot) {
      EndAlternatives();
      EndNot();
      pendingNot_ = true;
      return;
    }
    QueryPiece piece = typed;
    if (pendingNot_) {
      pendingNot_ = false;
      if (piece.kind == QueryPiece::Kind::kOr || piece.kind == QueryPiece::Kind::kLoneMinus) {
        Ignore("ANDNOT");
      } else if (!piece.excluded) {
        piece.excluded = true;
        piece.source.insert(0, "-");
      }
    }
    switch (piece.kind) {
      case QueryPiece::Kind::kAnd:
      case QueryPiece::Kind::kAndNot:
        return;
      case QueryPiece::Kind::kOr:
        if (lastWasPositiveWords_ && !pendingOr_) {
          pendingOr_ = true;
        } else {
          Ignore(piece.source);
        }
        return;
      case QueryPiece::Kind::kLoneMinus:
        EndAlternatives();
        Ignore(piece.source);
        return;
      case QueryPiece::Kind::kWord:
      case QueryPiece::Kind::kPhrase:
        AddWords(piece.text, piece.excluded, piece.kind == QueryPiece::Kind::kPhrase, piece.source);
        return;
      case QueryPiece::Kind::kFilter:
        EndAlternatives();
        AddFilter(piece);
        return;
    }
  }

  UnderstoodQuery Finish() {
    EndAlternatives();
    EndNot();
    UnderstoodQuery understood;
    understood.query.phrase = Phrase();
    // The library reads a missing or unreadable date as -1, which is before every day: a range without a start
    // would hold every message without a date.
    if (rangeEnds_ && !rangeStarts_) expressions_.push_back(kReadableDate);
    understood.query.attributeExpressions = std::move(expressions_);
    understood.query.whereFilesNamed = std::move(whereFilesNamed_);
    understood.wordsToMark = std::move(wordsToMark_);
    understood.hasWords = std::any_of(clauses_.begin(), clauses_.end(), [](const Clause& c) { return !c.excluded; });
    understood.notUnderstood = std::move(notUnderstood_);
    understood.unavailable = std::move(unavailable_);
    for (const std::string& part : reading_) {
      if (!understood.reading.empty()) understood.reading += ' ';
      understood.reading += part;
    }
    return understood;
  }

 private:
  void Ignore(const std::string& source) { notUnderstood_.push_back(source); }

  // "[RX]" standing alone, "-[RX]" too: the library would read the next word as a regular expression.
  static bool IsRegularExpressionWildcard(const QueryPiece& piece) {
    return piece.kind == QueryPiece::Kind::kWord && LowerAscii(piece.text) == "[rx]";
  }

  // An ANDNOT that nothing followed is ignored.
  void EndNot() {
    if (pendingNot_) Ignore("ANDNOT");
    pendingNot_ = false;
  }

  // An OR that no alternative followed is ignored.
  void EndAlternatives() {
    if (pendingOr_) Ignore("OR");
    pendingOr_ = false;
    lastWasPositiveWords_ = false;
  }

  void AddWords(const std::string& text, bool excluded, bool quoted, const std::string& source) {
    const std::string phrase = LibraryPhrase(text);
    if (phrase.empty()) {
      EndAlternatives();
      Ignore(source);
      return;
    }
    const std::string shown = (excluded ? "-" : "") +
                              (quoted || phrase.find(' ') != std::string::npos ? "\"" + phrase + "\"" : Shown(phrase));
    if (excluded) {
      EndAlternatives();
      clauses_.push_back({{phrase}, true});
      reading_.push_back(shown);
      return;
    }
    if (pendingOr_) {
      clauses_.back().alternatives.push_back(phrase);
      reading_.back() += " OR " + shown;
      pendingOr_ = false;
    } else {
      clauses_.push_back({{phrase}, false});
      reading_.push_back(shown);
    }
    wordsToMark_.push_back(phrase);
    lastWasPositiveWords_ = true;
  }

  // A filter that cannot be read is searched as the plain words it was typed as.
  void AsWords(const QueryPiece& piece) {
    notUnderstood_.push_back(piece.source);
    AddWords(piece.source.substr(piece.excluded ? 1 : 0), piece.excluded, false, piece.source);
  }

  void AddExpression(const std::string& name, const char* op, bool excluded, const std::string& value) {
    expressions_.push_back(name + " " + (excluded ? "!" : "") + op + " " + value);
  }

  void AddFilter(const QueryPiece& piece) {
    const std::string value = SqueezedValue(piece.text);
    if (value.empty()) {
      Ignore(piece.source);
      return;
    }
    switch (piece.key) {
      case QueryKey::kFrom:
        return AddTextFilter("from", "@author", piece.excluded, value);
      case QueryKey::kTo:
        return AddTextFilter("to", "@to", piece.excluded, value);
      case QueryKey::kCc:
        return AddTextFilter("cc", "@cc", piece.excluded, value);
      case QueryKey::kSubject:
        return AddTextFilter("subject", "@title", piece.excluded, value);
      case QueryKey::kFolder:
        return AddFolder(piece, value);
      case QueryKey::kHas:
        return AddHas(piece, value);
      case QueryKey::kFileName:
        return AddTextFilter("filename", kAttachmentsAttribute, piece.excluded, value);
      case QueryKey::kAfter:
      case QueryKey::kBefore:
      case QueryKey::kDate:
        return AddDate(piece, value);
    }
  }

  void AddTextFilter(const char* key, const char* attribute, bool excluded, const std::string& value) {
    AddExpression(attribute, "ISTRINC", excluded, value);
    reading_.push_back((excluded ? "-" : "") + std::string(key) + ":" + Shown(value));
  }

  // The folder as the window shows it ("taro/受信箱"): the levels of the message path below the account folder, so
  // that the URI holds them after a backslash, followed by the message's ':' or a subfolder's '\'.
  void AddFolder(const QueryPiece& piece, const std::string& value) {
    const std::string path = FoldYenSigns(value);
    std::string uriPart, shown;
    std::size_t pos = 0;
    while (pos <= path.size()) {
      const std::size_t end = std::min(path.find_first_of("/\\", pos), path.size());
      std::string level = path.substr(pos, end - pos);
      while (!level.empty() && level.front() == ' ') level.erase(0, 1);
      while (!level.empty() && level.back() == ' ') level.pop_back();
      if (!level.empty()) {
        uriPart += "\\" + level;
        shown += (shown.empty() ? "" : "/") + level;
      }
      pos = end + 1;
    }
    if (uriPart.empty()) return AsWords(piece);
    AddExpression("@uri", "ISTRINC", piece.excluded, uriPart);
    reading_.push_back((piece.excluded ? "-" : "") + std::string("folder:") + Shown(shown));
  }

  // A document that names its attached files (attachments=text) has one when it names any: then files sent in
  // multipart/related and files the mail client took out count too. One made without the names shows it by its
  // Content-Type: multipart/mixed is what mail programs send files in. Which of the two a database holds is known
  // only when it is searched (QueryForDatabase).
  void AddHas(const QueryPiece& piece, const std::string& value) {
    const std::string lower = LowerAscii(value);
    if (std::find(std::begin(kAttachmentWords), std::end(kAttachmentWords), lower) == std::end(kAttachmentWords)) {
      return AsWords(piece);
    }
    whereFilesNamed_.push_back(
        {expressions_.size(), std::string(kAttachmentsAttribute) + (piece.excluded ? " STREQ" : "")});
    AddExpression("@content-type", "ISTRBW", piece.excluded, "multipart/mixed");
    reading_.push_back((piece.excluded ? "-" : "") + std::string("has:attachment"));
  }

  void AddDate(const QueryPiece& piece, const std::string& value) {
    const std::optional<DateSpan> span = ReadDateSpan(value, clock_);
    if (!span) return AsWords(piece);
    const bool excluded = piece.excluded;
    // Left out, "after" is "before" and the other way round; a whole span left out would need an OR of the two.
    std::optional<long long> from, until;
    if (piece.key == QueryKey::kAfter) (excluded ? until : from) = span->start;
    if (piece.key == QueryKey::kBefore) (excluded ? from : until) = span->start;
    if (piece.key == QueryKey::kDate) {
      if (excluded && span->end) return Ignore(piece.source);
      (excluded ? until : from) = span->start;
      if (!excluded) until = span->end;
    }
    std::string shown;
    if (from) {
      expressions_.push_back("@cdate NUMGE " + LibraryDate(*from, clock_.utcOffsetMinutes));
      shown = "after:" + LocalDay(*from, clock_.utcOffsetMinutes);
    }
    if (until) {
      expressions_.push_back("@cdate NUMLT " + LibraryDate(*until, clock_.utcOffsetMinutes));
      shown += (shown.empty() ? "" : " ") + std::string("before:") + LocalDay(*until, clock_.utcOffsetMinutes);
    }
    rangeStarts_ = rangeStarts_ || from.has_value();
    rangeEnds_ = rangeEnds_ || until.has_value();
    reading_.push_back(shown);
  }

  // Clauses wanted, joined by AND, then those left out, each after ANDNOT. The library binds OR closer than AND
  // and ANDNOT; the first clause with alternatives goes first all the same, so that a query with one such clause
  // reads alike in either order of evaluation. Without a wanted clause the phrase starts from every document.
  std::string Phrase() const {
    std::vector<const Clause*> wanted, excluded;
    for (const Clause& clause : clauses_) (clause.excluded ? excluded : wanted).push_back(&clause);
    const auto firstChoice =
        std::find_if(wanted.begin(), wanted.end(), [](const Clause* c) { return c->alternatives.size() > 1; });
    if (firstChoice != wanted.end()) std::rotate(wanted.begin(), firstChoice, firstChoice + 1);
    std::string phrase;
    for (const Clause* clause : wanted) {
      if (!phrase.empty()) phrase += " AND ";
      for (std::size_t i = 0; i < clause->alternatives.size(); ++i) {
        phrase += (i ? " OR " : "") + clause->alternatives[i];
      }
    }
    if (phrase.empty() && !excluded.empty()) phrase = "[UVSET]";
    for (const Clause* clause : excluded) phrase += " ANDNOT " + clause->alternatives.front();
    return phrase;
  }

  const QueryClock& clock_;
  std::vector<Clause> clauses_;
  std::vector<std::string> expressions_;
  std::vector<FilesNamedExpression> whereFilesNamed_;
  bool rangeStarts_ = false, rangeEnds_ = false;  // a date filter gave a start, an end
  std::vector<std::string> wordsToMark_;
  std::vector<std::string> reading_;
  std::vector<std::string> notUnderstood_;
  std::vector<std::string> unavailable_;
  bool patternPending_ = false;  // a "[RX]" waits for its pattern, which is left out with it
  bool lastWasPositiveWords_ = false;
  bool pendingOr_ = false;
  bool pendingNot_ = false;  // an ANDNOT waits for the piece it leaves out
};

}  // namespace

UnderstoodQuery UnderstandQuery(std::string_view utf8, const QueryClock& clock) {
  const QueryClock bounded{std::clamp(clock.nowUtcSeconds, 0LL, kLatestNow),
                           std::clamp(clock.utcOffsetMinutes, -kWidestOffsetMinutes, kWidestOffsetMinutes)};
  QueryBuilder builder(bounded);
  for (const QueryPiece& piece : SplitQueryPieces(FoldQueryText(utf8))) builder.Add(piece);
  return builder.Finish();
}

}  // namespace corvidex_search
