// The preview under the hit list: a read-only rich edit that shows a hit's subject, sender, date and folder, and the
// passage of its text around the words searched for, those words marked.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "snippet_pieces.h"

namespace corvidex_finder {

struct PreviewContent {
  std::wstring subject;
  std::wstring sender;
  std::wstring date;
  std::wstring folder;
  std::wstring attachments;          // the names of its attached files; empty when it names none
  std::wstring passageSource;        // the attached file the passage is from; empty: the message's own text
  std::vector<SnippetPiece> pieces;  // empty: notice is shown instead
  std::wstring notice;               // a line in place of the passage
};

// Loads the rich edit's library (msftedit.dll, a system DLL); false when it is missing.
bool LoadRichEdit();
// The class name of the rich edit control that LoadRichEdit made available.
const wchar_t* RichEditClass();

// Replaces the preview's content. Marked words are bold on a yellow ground.
void ShowPreview(HWND richEdit, const PreviewContent& content);
void ClearPreview(HWND richEdit);

}  // namespace corvidex_finder
