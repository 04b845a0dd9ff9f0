// Text files and text parts attached to mail (.txt, .csv, HTML), their bytes decoded to UTF-8 with the decoders of
// the message reader.
#pragma once

#include <string>
#include <string_view>

#include "mail/attachments/text_sink.h"

// Appends the text of bytes to sink. The charset is the one a byte order mark shows, else the one contentType (the
// Content-Type field's value) names, else (for HTML) the one the document declares; without any, valid UTF-8
// without the escape sequences of ISO-2022-JP is read as UTF-8, anything else as the message reader reads
// unlabelled text (ISO-2022-JP or code page 932).
// html: tags, scripts and styles are removed as from an HTML body. note: set to what a maintainer may want to know
// (a charset the decoders do not know, a cut of the file's bytes that the sink's own cut does not tell).
// Only as much of the file is decoded as can give the text the sink still takes: four bytes of a text file, eight
// of HTML, for each byte of room.
void AppendTextFile(std::string_view bytes, std::string_view contentType, bool html, CTextSink& sink,
                    std::string& note);
