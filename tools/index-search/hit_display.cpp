/*
 * Prepares stored hit fields for people: sender and subject are decoded, and stored attachment
 * names are joined into one list.
 */
#include "hit_display.h"

#include "index/encoded_words_in_utf8.h"
#include "index/message_document.h"

namespace corvidex_search {

SearchHit ForDisplay(SearchHit hit) {
  hit.from = DecodeEncodedWordsInUtf8(hit.from);
  hit.subject = DecodeEncodedWordsInUtf8(hit.subject);
  return hit;
}

std::string ShownAttachmentNames(std::string_view stored) {
  std::string shown;
  for (const std::string& name : SplitAttachmentNames(stored)) {
    // The separator goes only between names, so an empty stored list gives an empty string.
    if (!shown.empty()) shown += ", ";
    shown += name;
  }
  return shown;
}

}  // namespace corvidex_search
