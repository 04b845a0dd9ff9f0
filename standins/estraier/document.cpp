// Document entry points: building, reading, drafting and copying documents.
#include "document.h"

#include <new>
#include <string_view>

#include "c_memory.h"
#include "exports.h"
#include "utf8_text.h"

namespace estraier_standin {
namespace {

// A space goes in only once something has been joined, so {"a","b"} gives "a b", no parts give an
// empty string, and an empty first part adds no separator before the next.
std::string Join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += ' ';
    joined += part;
  }
  return joined;
}

// Null, empty and '%'-led names are all dropped, which matches the draft reader's skipping of '%'
// lines.
bool IsIgnoredAttributeName(const char* name) { return !name || !*name || *name == '%'; }

}  // namespace

std::string CatTexts(const ESTDOC& doc) { return Join(doc.texts.items); }
std::string JoinHiddenTexts(const ESTDOC& doc) { return Join(doc.hiddenTexts); }
// Texts {"a","b"} with hidden texts {"h","i"} give "a\nb\n\th i\n"; with no hidden texts the tab
// line is left out.
std::string DigestedText(const ESTDOC& doc) {
  std::string text;
  for (const auto& piece : doc.texts.items) text += piece + "\n";
  if (!doc.hiddenTexts.empty()) text += "\t" + JoinHiddenTexts(doc) + "\n";
  return text;
}

}  // namespace estraier_standin

using namespace estraier_standin;

extern "C" {

ESTDOC* est_doc_new(void) { return new (std::nothrow) ESTDOC; }

ESTDOC* est_doc_new_from_draft(const char* draft) {
  ESTDOC* doc = est_doc_new();
  // Only a failed allocation gives null; a null draft gives an empty document.
  if (!doc || !draft) return doc;
  // Attribute lines up to the first empty line, then one text per line; a hidden text line begins with a tab.
  std::string_view rest(draft);
  bool inAttributes = true;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    // A last line with no line feed is still read, and rest then becomes empty to end the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Dropping a trailing carriage return makes CRLF drafts read like LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inAttributes) {
      if (line.empty()) {
        inAttributes = false;
      } else if (line[0] != '%') {  // lines beginning with '%' carry options that this library keeps none of
        size_t equals = line.find('=');
        // The name ends at the first '=', so "a=b=c" sets a to "b=c"; a line with no '=' is
        // skipped.
        if (equals != std::string::npos)
          est_doc_add_attr(doc, line.substr(0, equals).c_str(), line.c_str() + equals + 1);
      }
    } else if (!line.empty() && line[0] == '\t') {
      est_doc_add_hidden_text(doc, line.c_str() + 1);
    } else {
      est_doc_add_text(doc, line.c_str());
    }
  }
  return doc;
}

void est_doc_delete(ESTDOC* doc) { delete doc; }

void est_doc_add_attr(ESTDOC* doc, const char* name, const char* value) {
  if (!doc || IsIgnoredAttributeName(name)) return;
  // A null value removes the attribute instead of setting it.
  if (!value) {
    doc->attrs.erase(name);
    return;
  }
  // An earlier value under the same name is replaced.
  doc->attrs[name] = NormalizeAttributeValue(value);
}

void est_doc_add_text(ESTDOC* doc, const char* text) {
  if (!doc || !text) return;
  std::string normalized = NormalizeText(text);
  // A text that normalises to nothing is not kept, so it cannot make the document non-empty.
  if (!normalized.empty()) doc->texts.items.push_back(std::move(normalized));
}

void est_doc_add_hidden_text(ESTDOC* doc, const char* text) {
  if (!doc || !text) return;
  std::string normalized = NormalizeText(text);
  if (!normalized.empty()) doc->hiddenTexts.push_back(std::move(normalized));
}

void est_doc_set_keywords(ESTDOC*, CBMAP*) {}  // keyword vectors are not kept

void est_doc_set_score(ESTDOC* doc, int score) {
  if (doc) doc->score = score;
}

int est_doc_id(ESTDOC* doc) { return doc ? doc->id : -1; }

CBLIST* est_doc_attr_names(ESTDOC* doc) {
  if (!doc) return nullptr;
  auto* names = new (std::nothrow) CBLIST;
  if (!names) return nullptr;
  // The names come in byte order because attrs is a std::map, and each call allocates a new list.
  for (const auto& [name, value] : doc->attrs) names->items.push_back(name);
  return names;
}

const char* est_doc_attr(ESTDOC* doc, const char* name) {
  if (!doc || !name) return nullptr;
  auto found = doc->attrs.find(name);
  // The pointer points into the document's own map, so it is only good while that attribute is
  // left unchanged and the document lives.
  return found == doc->attrs.end() ? nullptr : found->second.c_str();
}

const CBLIST* est_doc_texts(ESTDOC* doc) { return doc ? &doc->texts : nullptr; }

char* est_doc_cat_texts(ESTDOC* doc) { return doc ? MallocCopy(CatTexts(*doc)) : nullptr; }

CBMAP* est_doc_keywords(ESTDOC*) { return nullptr; }

int est_doc_score(ESTDOC* doc) { return doc ? doc->score : -1; }

char* est_doc_dump_draft(ESTDOC* doc) {
  if (!doc) return nullptr;
  std::string draft;
  for (const auto& [name, value] : doc->attrs) draft += name + "=" + value + "\n";
  draft += "\n";
  for (const auto& text : doc->texts.items) draft += text + "\n";
  // Several hidden texts become one tab line, so {"a","b"} is written as "\ta b" and read back as
  // one hidden text, "a b".
  if (!doc->hiddenTexts.empty()) draft += "\t" + JoinHiddenTexts(*doc) + "\n";
  return MallocCopy(draft);
}

ESTDOC* est_doc_dup(ESTDOC* doc) { return doc ? new (std::nothrow) ESTDOC(*doc) : nullptr; }

void est_doc_set_id(ESTDOC* doc, int id) {
  if (doc) doc->id = id;
}

const char* est_doc_hidden_texts(ESTDOC* doc) {
  if (!doc) return nullptr;
  // The joined string is kept in the document so that the returned pointer outlives this call,
  // until the next call or deletion.
  doc->hiddenJoined = JoinHiddenTexts(*doc);
  return doc->hiddenJoined.c_str();
}

void est_doc_slim(ESTDOC* doc, int size) {
  if (!doc) return;
  // Keeps the leading texts that fit into size bytes together and drops the rest.
  size_t total = 0;
  auto& texts = doc->texts.items;
  for (size_t i = 0; i < texts.size(); ++i) {
    total += texts[i].size();
    // With texts of 3, 4 and 5 bytes and size 8, the totals are 3, 7, then 12 > 8, so two texts
    // stay; a negative size counts as 0, and hidden texts are never slimmed.
    if (total > static_cast<size_t>(size < 0 ? 0 : size)) {
      texts.resize(i);
      break;
    }
  }
}

// A null document counts as empty, and hidden texts alone make a document non-empty.
int est_doc_is_empty(ESTDOC* doc) { return !doc || (doc->texts.items.empty() && doc->hiddenTexts.empty()); }

}  // extern "C"
