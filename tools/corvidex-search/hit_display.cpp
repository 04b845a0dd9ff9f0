/*
 * Decodes a hit's sender and subject for people to read, and leaves every other field as it was.
 */
#include "hit_display.h"

#include "index/encoded_words_in_utf8.h"

namespace corvidex_search {

SearchHit ForDisplay(SearchHit hit) {
  hit.from = DecodeEncodedWordsInUtf8(hit.from);
  hit.subject = DecodeEncodedWordsInUtf8(hit.subject);
  return hit;
}

}  // namespace corvidex_search
