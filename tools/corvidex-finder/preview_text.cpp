/*
 * Fills the preview rich edit by appending runs at the end of the control, each in its own
 * character format. A large bold subject comes first, then grey labels before sender, date, folder
 * and any attached files, and last either a grey notice or the snippet's pieces with marked words
 * bold on yellow. Redraw is off while the runs are added; the caret is then put back at the start
 * and the control repainted.
 */
#include "preview_text.h"

#include <richedit.h>

#include "ui_text.h"
#include "wide_text.h"

namespace corvidex_finder {

namespace {

constexpr COLORREF kMarkGround = RGB(255, 236, 112);
constexpr COLORREF kPlainGround = RGB(255, 255, 255);
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kDimColour = RGB(96, 96, 96);

struct Style {
  bool bold = false;
  bool marked = false;
  bool dim = false;
  int heightTwips = 0;  // 0: the control's own size
};

// Appends text at the end of the control in the given style.
void Append(HWND edit, const std::wstring& text, const Style& style) {
  // An empty selection at the current end takes the format, and EM_REPLACESEL then inserts the
  // text in it; the end is measured again on every call.
  const LRESULT end = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_BACKCOLOR | CFM_COLOR;
  format.dwEffects = style.bold ? CFE_BOLD : 0;
  format.crTextColor = style.dim ? kDimColour : kTextColour;
  format.crBackColor = style.marked ? kMarkGround : kPlainGround;
  // The size enters the mask only when one is given, so other runs keep the control's own size;
  // 240 twips is 12 points.
  if (style.heightTwips > 0) {
    format.dwMask |= CFM_SIZE;
    format.yHeight = style.heightTwips;
  }
  SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

bool LoadRichEdit() { return LoadLibraryW(L"msftedit.dll") != nullptr; }

const wchar_t* RichEditClass() { return MSFTEDIT_CLASS; }

void ClearPreview(HWND richEdit) { SetWindowTextW(richEdit, L""); }

void ShowPreview(HWND richEdit, const PreviewContent& content) {
  SendMessageW(richEdit, WM_SETREDRAW, FALSE, 0);
  ClearPreview(richEdit);
  Append(richEdit, content.subject + L"\r", Style{true, false, false, 240});
  Append(richEdit, UiText(Text::kPreviewSender), Style{false, false, true});
  Append(richEdit, content.sender + L"\r", Style{});
  Append(richEdit, UiText(Text::kPreviewDate), Style{false, false, true});
  Append(richEdit, content.date + L"\r", Style{});
  Append(richEdit, UiText(Text::kPreviewFolder), Style{false, false, true});
  Append(richEdit, content.folder + L"\r", Style{});
  if (!content.attachments.empty()) {
    Append(richEdit, UiText(Text::kPreviewAttachments), Style{false, false, true});
    Append(richEdit, content.attachments + L"\r", Style{});
  }
  Append(richEdit, L"\r", Style{});
  // With no pieces the notice stands where the passage would be.
  if (content.pieces.empty()) {
    Append(richEdit, content.notice, Style{false, false, true});
  } else {
    if (!content.passageSource.empty()) {
      Append(richEdit, FormatText(UiText(Text::kPreviewFromAttachment), {content.passageSource}),
             Style{false, false, true});
    }
    for (const SnippetPiece& piece : content.pieces) {
      // A grey ellipsis before a piece that starts a new passage shows that text between passages
      // was left out.
      if (piece.passageStart) Append(richEdit, L" \u2026 ", Style{false, false, true});
      Append(richEdit, Utf8ToWide(piece.text), Style{piece.marked, piece.marked, false});
    }
  }
  SendMessageW(richEdit, EM_SETSEL, 0, 0);
  SendMessageW(richEdit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(richEdit, nullptr, TRUE);
}

}  // namespace corvidex_finder
