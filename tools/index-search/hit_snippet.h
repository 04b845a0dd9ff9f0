// The passage of a hit's text around the words searched for, made by the full-text library's snippet function.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "index/estraier_api.h"

namespace corvidex_search {

// How much text a snippet holds, in characters: in all, from the beginning of the text, and around each word.
struct SnippetWidths {
  int whole = 400;
  int head = 80;
  int around = 80;
};

// The library's snippet (est_doc_make_snippet) of document id for the words (UTF-8), in the library's line form.
// The words reach the library as the texts of a scratch document, which normalises them as it does the indexed
// texts, so that no list function beyond the bound table is needed. Nothing when the document cannot be read (it
// was removed since the search) or the library makes no snippet. Every document and text is released.
std::optional<std::string> MakeHitSnippet(const CEstraierApi& api, ESTDB* db, int id,
                                          const std::vector<std::string>& words, const SnippetWidths& widths = {});

struct SourcedSnippet {
  std::string snippet;     // in the library's line form
  std::string attachment;  // the name of the attached file whose text it is from; empty: the message's own
};

// The same for a document whose texts end with those of its attached files (Corvidex.conf's attachments=text,
// kAttachmentTextsAttribute): the passage of the first of its texts that holds a word searched for, the message's
// own text first, and the name of the file it is from. A document without such texts, or one of whose texts holds
// none of the words (they are in its subject), gives the snippet of MakeHitSnippet.
std::optional<SourcedSnippet> MakeSourcedHitSnippet(const CEstraierApi& api, ESTDB* db, int id,
                                                    const std::vector<std::string>& words,
                                                    const SnippetWidths& widths = {});

}  // namespace corvidex_search
