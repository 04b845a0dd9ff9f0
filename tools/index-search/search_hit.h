// One document found by a search, with the attributes that corvidex-search shows.
#pragma once

#include <string>

namespace corvidex_search {

// The database a hit was read from: the index, or the recent-mail database of the quiet updates beside it. Ids are
// the database's own, so whatever reads a hit's document by id (a snippet) reads it from this one.
enum class HitDatabase { kIndex, kRecent };

struct SearchHit {
  int id = 0;
  std::string uri;      // "@uri": "cvdx:" and the message path, UTF-8
  std::string date;     // "@cdate", as the message's Date field reads; empty when absent
  std::string from;     // "@author"; empty when absent
  std::string subject;  // "@title"; empty when absent
  HitDatabase database = HitDatabase::kIndex;
  // The names of its attached files (kAttachmentsAttribute, made with Corvidex.conf's attachments=text); empty when
  // absent.
  std::string attachments{};
};

}  // namespace corvidex_search
