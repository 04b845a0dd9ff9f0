// The readable text of an HTML part, for messages that have no plain-text alternative.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// html: already decoded to UTF-8. Tags, comments and the contents of script, style and title elements are removed;
// line breaks stand for br, p, div, li, tr, headings and the like, a space for a table cell; runs of blanks (line
// ends of the source included) become one space; character references are decoded (&#NNN;, &#xHH; and the common
// named ones; unknown names are kept as written). A tag or comment left open runs to the end of the text.
std::string HtmlToText(std::string_view html);

// The same, stopping once the text holds more than maxBytes bytes: its first maxBytes + 1 bytes are then those of
// the whole document's text, so a reader that keeps maxBytes of it (and notes that there was more) keeps what it
// would have kept of the whole, without converting the rest.
std::string HtmlToText(std::string_view html, std::size_t maxBytes);

// The charset an HTML document declares in its head ("<meta charset=...>" or the http-equiv form), looked for in
// its first bytes, for HTML parts whose header names none; empty when it declares none.
std::string_view FindHtmlCharset(std::string_view html);
