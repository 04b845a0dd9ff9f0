/*
 * Pulls a document filter's text into one UTF-8 string. Init starts the filter; then GetChunk
 * walks its chunks, skipping those without text and those whose embedding or link is unavailable.
 * The text of each text chunk is gathered with GetText, separated from earlier text by a space or
 * a newline according to the chunk's break type, and converted from UTF-16. Any other failure
 * returns a failed outcome with no text. Reading stops at the last chunk or once the text is past
 * limitBytes.
 */
#include "filter_text.h"

#include <filterr.h>

#include <string>

#include "mail/attachments/utf16.h"

namespace {

// Normalised paragraphs, hyphens and spaces and hard line breaks are asked for at Init.
constexpr ULONG kInitFlags = IFILTER_INIT_CANON_PARAGRAPHS | IFILTER_INIT_HARD_LINE_BREAKS |
                             IFILTER_INIT_CANON_HYPHENS | IFILTER_INIT_CANON_SPACES |
                             IFILTER_INIT_APPLY_INDEX_ATTRIBUTES;

constexpr ULONG kBufferCharacters = 4096;

void AppendWide(const std::wstring& wide, std::string& text) {
  AppendUtf16(std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)), false, text);
}

}  // namespace

ReadOutcome ReadFilterText(IFilter* filter, std::size_t limitBytes) {
  ULONG flags = 0;
  if (const HRESULT initialised = filter->Init(kInitFlags, 0, nullptr, &flags); FAILED(initialised)) {
    return FailedOutcome("the document filter refused to start (" + HresultText(initialised) + ")");
  }
  std::string text;
  std::wstring chunkText;
  WCHAR buffer[kBufferCharacters];
  // The limit is checked only between chunks, so the text may end past it, as filter_text.h
  // allows.
  while (text.size() <= limitBytes) {
    STAT_CHUNK chunk{};
    const HRESULT next = filter->GetChunk(&chunk);
    if (next == FILTER_E_END_OF_CHUNKS) break;
    if (next == FILTER_E_EMBEDDING_UNAVAILABLE || next == FILTER_E_LINK_UNAVAILABLE) continue;
    if (FAILED(next)) return FailedOutcome("the document filter failed (" + HresultText(next) + ")");
    if (!(chunk.flags & CHUNK_TEXT)) continue;

    chunkText.clear();
    for (;;) {
      ULONG count = kBufferCharacters;
      const HRESULT got = filter->GetText(&count, buffer);
      if (got == FILTER_E_NO_MORE_TEXT) break;
      if (FAILED(got)) return FailedOutcome("the document filter failed to give text (" + HresultText(got) + ")");
      // count is clamped to the buffer's size in case the filter reports more than it was given.
      chunkText.append(buffer, count < kBufferCharacters ? count : kBufferCharacters);
      // Each UTF-16 unit is at most three bytes of UTF-8.
      if (got == FILTER_S_LAST_TEXT || text.size() + chunkText.size() > limitBytes) break;
    }
    if (chunkText.empty()) continue;
    // A separator goes only between chunks, never first: CHUNK_EOW gives a space; any other break
    // but CHUNK_NO_BREAK gives a newline.
    if (!text.empty()) {
      if (chunk.breakType == CHUNK_EOW) {
        text.push_back(' ');
      } else if (chunk.breakType != CHUNK_NO_BREAK) {
        text.push_back('\n');
      }
    }
    AppendWide(chunkText, text);
  }
  return TextOutcome(std::move(text));
}
