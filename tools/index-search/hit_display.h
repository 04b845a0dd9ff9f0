// What the programs show of a hit, as a person reads it.
#pragma once

#include <string>
#include <string_view>

#include "search_hit.h"

namespace corvidex_search {

// hit with its sender and subject decoded for display (DecodeEncodedWordsInUtf8): indexes written without decoding
// hold them as the messages wrote them, encoded words and all. The URI, date and id are kept byte for byte, since
// the URI is what Pickwire is asked to open.
SearchHit ForDisplay(SearchHit hit);

// The names of a hit's attached files (SearchHit::attachments) as a list for people: "見積書.xlsx, 議事録.docx".
std::string ShownAttachmentNames(std::string_view stored);

}  // namespace corvidex_search
