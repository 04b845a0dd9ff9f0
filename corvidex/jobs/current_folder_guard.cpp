#include "jobs/current_folder_guard.h"

#include "plugin_module.h"

namespace {

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// True when the tree still holds the item. Item handles are the tree's own pointers: one whose folder was removed
// meanwhile must not be handed back to the tree.
bool TreeHolds(HWND tree, HTREEITEM wanted) {
  for (HTREEITEM item = NextItem(tree, nullptr, TVGN_ROOT); item;) {
    if (item == wanted) return true;
    HTREEITEM next = NextItem(tree, item, TVGN_CHILD);
    while (!next && item) {
      next = NextItem(tree, item, TVGN_NEXT);
      if (!next) item = NextItem(tree, item, TVGN_PARENT);
    }
    item = next;
  }
  return false;
}

}  // namespace

CCurrentFolderGuard::CCurrentFolderGuard(HWND folderTree, const char* ctxPath)
    : m_folderTree(folderTree), m_item(NextItem(folderTree, nullptr, TVGN_CARET)), m_ctxPath(ctxPath) {}

bool CCurrentFolderGuard::IsCurrent() const {
  char current[kEdmaxPathBufferSize] = {};
  g_edmax.EDA_GetCurrentCtxpath(current);
  current[sizeof current - 1] = '\0';
  return m_ctxPath == current;
}

bool CCurrentFolderGuard::Reclaim() const {
  if (IsCurrent()) return true;
  if (!m_item || !TreeHolds(m_folderTree, m_item)) return false;
  if (!SendMessageA(m_folderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_item))) return false;
  if (!IsCurrent()) return false;
  g_edmax.EDA_GetMessageCount(0);
  return true;
}
