// The walk over the client's folder tree: the current folder, then every folder below it, parent before children.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "corvidex.h"
#include "jobs/job_stats.h"
#include "plugin_module.h"

namespace {

// A message to the client's folder tree, timed as the client's share of the job in builds that measure it.
LRESULT TreeMessage(HWND tree, UINT message, WPARAM wParam, HTREEITEM item) {
  CORVIDEX_TIME_CLIENT;
  return SendMessageA(tree, message, wParam, reinterpret_cast<LPARAM>(item));
}

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(TreeMessage(tree, TVM_GETNEXTITEM, relation, item));
}

void SelectedFolderPath(char* ctxPath) {
  CORVIDEX_TIME_CLIENT;
  g_edmax.EDA_GetCurrentCtxpath(ctxPath);
  ctxPath[kEdmaxPathBufferSize - 1] = '\0';
  g_edmax.EDA_GetMessageCount(0);
}

}  // namespace

void CCorvidex::CreateIndex(char* ctxPath, bool withSubfolders, FolderProc proc) {
  // The walk starts from the folder that is current now: the work on it yields, and what runs meanwhile may select
  // another folder.
  const HTREEITEM current = withSubfolders ? NextItem(m_folderTree, nullptr, TVGN_CARET) : nullptr;
  g_edmax.EDA_GetMessageCount(0);
  if (*ctxPath) (this->*proc)(ctxPath);  // the root of all accounts has no folder of its own
  if (!withSubfolders || m_job.Stopped()) return;
  if (!current) return;

  // Depth first without recursion, so that no depth of folders can exhaust the job fiber's stack. ancestors holds
  // the folders whose children are being walked, innermost last. Selecting a folder makes it the client's current
  // folder; the selection is left where the walk ends, and every folder visited stays expanded (expanding first
  // lets the client fill in the children).
  TreeMessage(m_folderTree, TVM_EXPAND, TVE_EXPAND, current);
  std::vector<HTREEITEM> ancestors;
  HTREEITEM item = NextItem(m_folderTree, current, TVGN_CHILD);
  for (;;) {
    if (item) {
      if (TreeMessage(m_folderTree, TVM_SELECTITEM, TVGN_CARET, item)) {
        SelectedFolderPath(ctxPath);
        if (*ctxPath) (this->*proc)(ctxPath);
        if (m_job.Stopped()) return;  // the database failed or the disk is full: the walk ends there
        TreeMessage(m_folderTree, TVM_EXPAND, TVE_EXPAND, item);
        ancestors.push_back(item);
        item = NextItem(m_folderTree, item, TVGN_CHILD);
      } else {
        item = NextItem(m_folderTree, item, TVGN_NEXT);  // a folder that cannot be selected is skipped with all below
      }
    } else if (!ancestors.empty()) {
      item = NextItem(m_folderTree, ancestors.back(), TVGN_NEXT);
      ancestors.pop_back();
    } else {
      break;
    }
  }
}
