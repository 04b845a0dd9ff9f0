// The readable text of an HTML part, for messages that have no plain-text alternative.
#pragma once

#include <string>
#include <string_view>

// html: already decoded to UTF-8. Tags, comments and the contents of script, style and title elements are removed;
// line breaks stand for br, p, div, li, tr, headings and the like, a space for a table cell; runs of blanks (line
// ends of the source included) become one space; character references are decoded (&#NNN;, &#xHH; and the common
// named ones; unknown names are kept as written). A tag or comment left open runs to the end of the text.
std::string HtmlToText(std::string_view html);

// The charset an HTML document declares in its head ("<meta charset=...>" or the http-equiv form), looked for in
// its first bytes, for HTML parts whose header names none; empty when it declares none.
std::string_view FindHtmlCharset(std::string_view html);
