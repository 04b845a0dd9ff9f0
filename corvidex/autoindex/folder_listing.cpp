/*
 * Keeps paths, cursors and a lookup set in step, so place i holds both path i and its cursor.
 * ChangesTo compares two listings by set lookups alone.
 */
#include "autoindex/folder_listing.h"

void CFolderListing::Add(std::string path, int cursor) {
  m_paths.push_back(std::move(path));
  m_cursors.push_back(cursor);
  // A duplicate path is stored twice but known once.
  m_known.insert(m_paths.back());
}

void CFolderListing::Clear() {
  m_known.clear();
  m_paths.clear();
  m_cursors.clear();
}

const std::string& CFolderListing::LastPath() const {
  static const std::string kNone;
  return m_paths.empty() ? kNone : m_paths.back();
}

// Added places follow fresh's order; gone paths follow this listing's order.
CFolderListing::Changes CFolderListing::ChangesTo(const CFolderListing& fresh) const {
  Changes changes;
  for (std::size_t place = 0; place < fresh.Size(); ++place) {
    if (!Contains(fresh.Path(place))) changes.added.push_back(place);
  }
  for (const std::string& path : m_paths) {
    if (!fresh.Contains(path)) changes.gone.push_back(path);
  }
  return changes;
}
