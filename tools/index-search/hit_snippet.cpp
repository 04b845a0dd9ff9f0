#include "hit_snippet.h"

#include "index/estraier_objects.h"
#include "library_memory.h"

namespace corvidex_search {

std::optional<std::string> MakeHitSnippet(const CEstraierApi& api, ESTDB* db, int id,
                                          const std::vector<std::string>& words, const SnippetWidths& widths) {
  const CEstDocument document(api, api.est_db_get_doc(db, id, 0));
  if (!document.Get()) return std::nullopt;
  const CEstDocument wordHolder(api, api.est_doc_new());
  if (!wordHolder.Get()) return std::nullopt;
  for (const std::string& word : words) api.est_doc_add_text(wordHolder.Get(), word.c_str());
  const CBLIST* wordList = api.est_doc_texts(wordHolder.Get());  // owned by wordHolder
  char* snippet = api.est_doc_make_snippet(document.Get(), wordList, widths.whole, widths.head, widths.around);
  const CLibraryMemory owner(api, snippet);
  if (!snippet) return std::nullopt;
  return std::string(snippet);
}

}  // namespace corvidex_search
