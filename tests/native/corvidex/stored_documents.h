// Documents of a database read back as the full-text library gives them, through a binding of their own, for the
// tests of the index database against the stand-in library of this build (libestraier.so).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../library_by_path.h"
#include "index/estraier_api.h"

namespace stored_documents {

inline const std::string kBinDir = MAILINDEX_BIN_DIR;
using library_by_path::kPathLoader;
using library_by_path::libraryPath;  // the full-text library that kPathLoader loads

// One stored document as the library gives it back.
struct StoredDocument {
  std::map<std::string, std::string> attributes;  // without the library's own "@id" and "@digest"
  std::vector<std::string> texts;
  std::string hiddenTexts;
};

// Reads the database at index with a separate binding (the object under test must have closed it).
struct StoredDocumentReader {
  CEstraierApi api;
  ESTDB* db = nullptr;
  explicit StoredDocumentReader(const std::string& path) {
    api.LoadLibraries(kPathLoader);
    if (!api.Bind()) return;
    int ec = 0;
    db = api.est_db_open(path.c_str(), ESTDBREADER, &ec);
  }
  ~StoredDocumentReader() {
    int ec = 0;
    if (db) api.est_db_close(db, &ec);
  }
  int DocNum() { return api.est_db_doc_num(db); }
  int IdOf(const std::string& uri) { return api.est_db_uri_to_id(db, uri.c_str()); }
  StoredDocument Get(int id) {
    StoredDocument stored;
    ESTDOC* doc = api.est_db_get_doc(db, id, 0);
    if (!doc) return stored;
    char* draft = api.est_doc_dump_draft(doc);
    // Attribute lines, an empty line, then one line per text; the hidden texts on one line after a tab.
    std::string text = draft;
    api.free(draft);
    api.est_doc_delete(doc);
    std::size_t at = 0;
    bool inAttributes = true;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      if (inAttributes) {
        if (line.empty()) {
          inAttributes = false;
          continue;
        }
        const std::size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        if (name != "@id" && name != "@digest") stored.attributes[name] = line.substr(eq + 1);
      } else if (!line.empty() && line[0] == '\t') {
        stored.hiddenTexts = line.substr(1);
      } else if (!line.empty()) {
        stored.texts.push_back(line);
      }
    }
    return stored;
  }
};

}  // namespace stored_documents
