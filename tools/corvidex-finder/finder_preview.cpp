// The preview of the selected hit or message of the conversation: its subject, sender, date and folder and the passage
// around the words searched for, and the keys of the read-only box that shows them.
#include "finder_window.h"

#include <commctrl.h>

#include "hit_display.h"
#include "message_folder.h"
#include "preview_text.h"
#include "snippet_pieces.h"
#include "ui_text.h"
#include "wide_text.h"

namespace corvidex_finder {

LRESULT CALLBACK CFinderWindow::PreviewProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR) {
  // The preview is read-only: Tab moves on, Enter opens the hit and Esc clears, as everywhere in the window; the
  // arrows still scroll it.
  if (message == WM_GETDLGCODE) {
    return (DefSubclassProc(edit, message, wParam, lParam) & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) |
           DLGC_WANTARROWS;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

void CFinderWindow::ShowPreviewOf(const corvidex_search::SearchHit& hit) {
  PreviewContent content;
  content.subject = Utf8ToWide(hit.subject);
  content.sender = Utf8ToWide(hit.from);
  content.date = Utf8ToWide(hit.date);
  content.folder = Utf8ToWide(ClientFolderOfUri(hit.uri).value_or(""));
  content.attachments = Utf8ToWide(corvidex_search::ShownAttachmentNames(hit.attachments));
  const SnippetOutcome snippet = m_session.Snippet(hit, m_words);
  if (!snippet.failure.Ok()) {
    ShowFailure(snippet.failure);
    content.notice = UiText(Text::kPreviewNoSnippet);
  } else if (!snippet.snippet) {
    content.notice = UiText(Text::kPreviewGone);
  } else {
    content.pieces = ParseSnippet(*snippet.snippet);
    if (content.pieces.empty()) content.notice = UiText(Text::kPreviewNoSnippet);
    content.passageSource = Utf8ToWide(snippet.attachment);
  }
  ShowPreview(m_controls.preview, content);
}

}  // namespace corvidex_finder
