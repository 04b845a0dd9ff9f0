// The lines that corvidex-search prints for its hits, as UTF-8 text (the console writer converts them).
#pragma once

#include <string>

#include "search_hit.h"

namespace corvidex_search {

// rank, date, sender, subject and URI separated by tabs, with the line end; a sixth field, the names of its attached
// files (separated by " | "), when the hit names any (a document made with Corvidex.conf's attachments=text). A
// tab, line end or other control character inside a value becomes a space, so that every hit keeps to one line.
std::string FormatHitLine(int rank, const SearchHit& hit);

// {"rank":..,"id":..,"uri":..,"date":..,"from":..,"subject":..} and a line feed; absent attributes are "". A hit
// that names attached files has "attachments":[names] last.
std::string FormatHitJson(int rank, const SearchHit& hit);

}  // namespace corvidex_search
