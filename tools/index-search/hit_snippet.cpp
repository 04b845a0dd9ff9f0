#include "hit_snippet.h"

#include <string_view>

#include "index/estraier_objects.h"
#include "index/message_document.h"
#include "library_memory.h"

namespace corvidex_search {

namespace {

// The snippet of document for the words that wordHolder's texts are.
std::optional<std::string> Snippet(const CEstraierApi& api, ESTDOC* document, ESTDOC* wordHolder,
                                   const SnippetWidths& widths) {
  const CBLIST* wordList = api.est_doc_texts(wordHolder);  // owned by wordHolder
  char* snippet = api.est_doc_make_snippet(document, wordList, widths.whole, widths.head, widths.around);
  const CLibraryMemory owner(api, snippet);
  if (!snippet) return std::nullopt;
  return std::string(snippet);
}

// A word searched for is a line of the snippet that holds a tab (the word as written, a tab, its normal form).
bool HoldsAWord(std::string_view snippet) { return snippet.find('\t') != std::string_view::npos; }

// The texts of document, each one line of its draft after the empty line that ends the attributes (the hidden
// texts stand on one line that begins with a tab).
std::vector<std::string> TextsOf(const CEstraierApi& api, ESTDOC* document) {
  char* draft = api.est_doc_dump_draft(document);
  const CLibraryMemory owner(api, draft);
  std::vector<std::string> texts;
  if (!draft) return texts;
  std::string_view rest(draft);
  const std::size_t attributesEnd = rest.find("\n\n");
  if (attributesEnd == std::string_view::npos) return texts;
  rest.remove_prefix(attributesEnd + 2);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.front() != '\t') texts.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return texts;
}

}  // namespace

std::optional<std::string> MakeHitSnippet(const CEstraierApi& api, ESTDB* db, int id,
                                          const std::vector<std::string>& words, const SnippetWidths& widths) {
  const CEstDocument document(api, api.est_db_get_doc(db, id, 0));
  if (!document.Get()) return std::nullopt;
  const CEstDocument wordHolder(api, api.est_doc_new());
  if (!wordHolder.Get()) return std::nullopt;
  for (const std::string& word : words) api.est_doc_add_text(wordHolder.Get(), word.c_str());
  return Snippet(api, document.Get(), wordHolder.Get(), widths);
}

std::optional<SourcedSnippet> MakeSourcedHitSnippet(const CEstraierApi& api, ESTDB* db, int id,
                                                    const std::vector<std::string>& words,
                                                    const SnippetWidths& widths) {
  const CEstDocument document(api, api.est_db_get_doc(db, id, 0));
  if (!document.Get()) return std::nullopt;
  const CEstDocument wordHolder(api, api.est_doc_new());
  if (!wordHolder.Get()) return std::nullopt;
  for (const std::string& word : words) api.est_doc_add_text(wordHolder.Get(), word.c_str());

  const char* named = api.est_doc_attr(document.Get(), kAttachmentTextsAttribute);
  const std::vector<std::string> names = named ? SplitAttachmentNames(named) : std::vector<std::string>();
  const std::vector<std::string> texts = names.empty() ? std::vector<std::string>() : TextsOf(api, document.Get());
  if (!names.empty() && texts.size() >= names.size()) {
    // Piece 0 is the message's own text (texts [0, own), none when it has none); piece k is the text of file k.
    const std::size_t own = texts.size() - names.size();
    for (std::size_t piece = 0; piece <= names.size(); ++piece) {
      const std::size_t begin = piece == 0 ? 0 : own + piece - 1;
      const std::size_t end = piece == 0 ? own : begin + 1;
      if (begin == end) continue;
      const CEstDocument part(api, api.est_doc_new());
      if (!part.Get()) return std::nullopt;
      for (std::size_t i = begin; i < end; ++i) api.est_doc_add_text(part.Get(), texts[i].c_str());
      std::optional<std::string> snippet = Snippet(api, part.Get(), wordHolder.Get(), widths);
      if (snippet && HoldsAWord(*snippet)) return SourcedSnippet{std::move(*snippet), piece ? names[piece - 1] : ""};
    }
  }
  std::optional<std::string> snippet = Snippet(api, document.Get(), wordHolder.Get(), widths);
  if (!snippet) return std::nullopt;
  return SourcedSnippet{std::move(*snippet), ""};
}

}  // namespace corvidex_search
