// The words that the query language gives a meaning to, as the reader of a query looks them up: the keys of filters
// (query_pieces.cpp), the words that join pieces (query_pieces.cpp), the values of has: (query_language.cpp) and the
// named days of date filters (query_dates.cpp). README.md's table of the language is checked against them.
#pragma once

#include <string_view>

namespace corvidex_search {

enum class QueryKey { kFrom, kTo, kCc, kSubject, kFolder, kAfter, kBefore, kDate, kHas, kFileName };

struct QueryKeyName {
  std::string_view name;  // before the colon; letter case is ignored
  QueryKey key;
};

inline constexpr QueryKeyName kQueryKeyNames[] = {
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

// The words that join pieces, standing alone and written as here: OR takes the pieces on either side, AND says what
// words do anyway, ANDNOT leaves out the piece after it.
enum class QueryConnective { kOr, kAnd, kAndNot };

struct QueryConnectiveWord {
  std::string_view word;
  QueryConnective connective;
};

inline constexpr QueryConnectiveWord kQueryConnectives[] = {
    {"OR", QueryConnective::kOr},
    {"|", QueryConnective::kOr},
    {"AND", QueryConnective::kAnd},
    {"ANDNOT", QueryConnective::kAndNot},
};

// The values of has: that ask for attached files (letter case ignored).
inline constexpr std::string_view kAttachmentWords[] = {
    "attachment",
    "attachments",
    "attach",
    "file",
    "\xE6\xB7\xBB\xE4\xBB\x98",                                                  // 添付
    "\xE6\xB7\xBB\xE4\xBB\x98\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB",  // 添付ファイル
};

// The date values that name a local day (letter case ignored).
inline constexpr std::string_view kTodayWords[] = {"today", "\xE4\xBB\x8A\xE6\x97\xA5"};          // 今日
inline constexpr std::string_view kYesterdayWords[] = {"yesterday", "\xE6\x98\xA8\xE6\x97\xA5"};  // 昨日

}  // namespace corvidex_search
