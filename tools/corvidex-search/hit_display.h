// What corvidex-search shows of a hit, as a person reads it.
#pragma once

#include "search_hit.h"

namespace corvidex_search {

// hit with its sender and subject decoded for display (DecodeEncodedWordsInUtf8): indexes written without decoding
// hold them as the messages wrote them, encoded words and all. The URI, date and id are kept byte for byte, since
// the URI is what Pickwire is asked to open.
SearchHit ForDisplay(SearchHit hit);

}  // namespace corvidex_search
