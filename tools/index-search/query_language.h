// The language of the search box and of corvidex-search's words: what people type ("紅葉 from:山田 after:2009-08
// -広告 folder:受信箱") read into what the full-text library can evaluate, a phrase in its default syntax and
// attribute expressions, with an account of how it was read for the window and the console to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "index_search.h"

namespace corvidex_search {

// The moment a query is read and the local time zone: relative dates ("today", "7d") count from it and plain days
// ("2009-08-14") are local days.
struct QueryClock {
  long long nowUtcSeconds = 0;  // seconds since 1970-01-01 UTC
  int utcOffsetMinutes = 0;     // local time minus UTC, e.g. 540 in Japan
};

struct UnderstoodQuery {
  SearchQuery query;                     // phrase (the library's default syntax) and attribute expressions; the
                                         // caller sets maxHits
  std::vector<std::string> wordsToMark;  // the words and phrases wanted, for a snippet to mark
  bool hasWords = false;                 // a word or phrase is wanted; false (only filters or words left out):
                                         // the caller sorts newest first by default
  std::string reading;                   // the query as understood, in the language itself (UTF-8), dates as
                        // days: "from:山田 紅葉 OR 温泉 -広告 after:2009-08-01 before:2009-09-01"
  std::vector<std::string> notUnderstood;  // pieces as typed that were ignored or searched as plain words
  std::vector<std::string> unavailable;    // pieces as typed that ask for a regular expression ("[RX] ^見積"), left
                                           // out of the search: the package's estraier.dll has none
};

// Reads a query (UTF-8, anything at all). Never fails:
// - words are all required (joined by AND); "a phrase" keeps its words adjacent; -word and -"phrase" leave out;
//   OR (or '|') between two words or phrases takes either. An OR anywhere else (at an edge, twice, next to a filter
//   or a word left out) and a lone '-' are ignored and listed in notUnderstood: the library has no OR across
//   attributes, and "-a OR b" would need a NOT of an AND. AND and ANDNOT in capitals, as the library writes them,
//   are kept: AND changes nothing and ANDNOT is a '-' before the next piece.
// - from: to: cc: subject: (差出人: 宛先: 件名:) hold part of the field, letter case ignored ("@author ISTRINC");
//   folder: in: (フォルダ:) a folder as the window shows it, "taro/受信箱" or "受信箱", with its subfolders (the URI
//   holds "\taro\受信箱"; a sibling whose name begins the same, "受信箱2", is found too); has:attachment (has:添付)
//   a message with attached files: where the documents name them (Corvidex.conf's attachments=text) one that
//   names any, elsewhere a multipart/mixed message (query.whereFilesNamed); filename: file: (ファイル名:) part of
//   the name of an attached file, letter case ignored, in documents that name them; after: before: date: a day,
//   month, year, today, yesterday, 7d, 2w, 3m, 1y
//   (query_dates.h), after: from its start on, before: before its start, date: within it. The library compares
//   the messages' dates as instants, so mail of any time zone is in its place.
// - a filter left out ("-from:x") finds every message that does not match, those without that field too (the
//   library reads a missing attribute as an empty value); -after: is before:, -before: is after:, and -date: of a
//   whole span is ignored (it needs an OR). A date range holds only messages whose date the library can read: it
//   reads a missing or unreadable one as -1, so a range without a start (before:, -after:) also asks for
//   kReadableDate.
// - a filter whose value cannot be read (after:2009-13, has:star, folder:/) is searched as the plain words it was
//   typed as; one with no value (from:) is ignored. Both are listed in notUnderstood.
// - full-width forms are the same as their ASCII ones (ｆｒｏｍ：, the ideographic space, “ ” and ＂, full-width
//   digits), and a yen sign parts folders like a backslash.
// - with nothing wanted but words left out, the phrase starts from every document ("[UVSET] ANDNOT 広告").
// - the library's wildcard "[RX]" (a word of its own, letter case ignored) and the word or phrase after it, its
//   pattern, are left out and listed in unavailable: the package's estraier.dll is built without regular
//   expressions, and the library would expand the wildcard to nothing, so that the whole search found nothing.
//   Brackets anywhere else are spaces, so that no other special phrase of the library ([UVSET], [BW]) is made.
// The clock is kept to the years up to 9999 and to offsets of at most a day.
UnderstoodQuery UnderstandQuery(std::string_view utf8, const QueryClock& clock);

// The expression that a date range without a start adds: a date the library can read, from 1970 on.
inline constexpr const char* kReadableDate = "@cdate NUMGE 0";

}  // namespace corvidex_search
