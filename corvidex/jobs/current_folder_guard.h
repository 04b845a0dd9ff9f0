// Keeps the index job on the folder it enumerates. While the job has given the thread to its dialog, whatever the
// client's message loop runs meanwhile (another plug-in's timer, a request from another program) may make another
// folder current; the client's message enumeration always runs on the current folder, so the job would go on in
// the wrong folder and miss the rest of its own.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

class CCurrentFolderGuard {
 public:
  // Takes the folder that is current now: its ctxPath and its item in the client's folder tree view.
  CCurrentFolderGuard(HWND folderTree, const char* ctxPath);

  // After the job has yielded: true when its folder is current, still or selected again (the client has then been
  // asked for the folder's message count, which makes it read the folder's list anew, so an enumeration goes on
  // from its cursor); false when it could not be made current again.
  bool Reclaim() const;

  const std::string& CtxPath() const { return m_ctxPath; }

 private:
  bool IsCurrent() const;

  HWND m_folderTree;
  HTREEITEM m_item;
  std::string m_ctxPath;
};
