// The content transfer encodings of MIME, undone leniently: what is damaged is kept as far as it can be read.
#pragma once

#include <string>
#include <string_view>

// Base64 with or without line breaks: bytes outside the alphabet are skipped, a pad ('=') ends the current group
// (so that concatenated encodings decode whole), and a group cut short gives the whole bytes it holds.
std::string DecodeBase64(std::string_view encoded);

// Quoted-printable of a body: soft line breaks ("=" at a line end) removed, "=XX" (either case) decoded, blanks at
// line ends dropped, an "=" not starting a valid escape kept as written.
std::string DecodeQuotedPrintable(std::string_view encoded);

// The "Q" encoding of an RFC 2047 encoded word: as quoted-printable, with '_' standing for a space.
std::string DecodeQEncoding(std::string_view encoded);

// The transfer encodings that change the bytes; every other value (7bit, 8bit, binary, unknown) leaves them as
// they are.
enum class TransferEncoding { kIdentity, kBase64, kQuotedPrintable };

// The encoding named by a Content-Transfer-Encoding value (any case, blanks and a comment around it ignored).
TransferEncoding FindTransferEncoding(std::string_view value);

// The bytes of content undone from encoding.
std::string DecodeTransfer(TransferEncoding encoding, std::string_view content);
