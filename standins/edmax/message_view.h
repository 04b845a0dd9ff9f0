// The message view's text: a message as a mail client shows it, decoded, not the bytes it was stored as.
#pragma once

#include <string>
#include <string_view>

// The main header fields (subject, sender, recipients, date) with encoded words decoded, an empty line, and the
// readable text of the body in its charset and transfer encoding decoded (text parts, embedded messages).
std::wstring MessageViewText(std::string_view raw);
