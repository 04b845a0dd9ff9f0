// What the client and the helper program that reads attachments outside the client's process tell each other.
//
// They meet in a private folder that the client makes for each attachment: the attachment itself
// ("attachment.<ext>": filters and converters take a path, and many need the right extension), the request
// ("request.txt": what to try and how much text to keep) and the result that the helper writes last
// ("result.txt": the text, or why there is none). Files rather than pipes, so that the client can wait for the
// helper in short slices, yielding to its dialog in between, without a thread to drain a pipe, and so that what a
// helper killed half-way leaves behind is thrown away with the folder. Nothing here needs Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "mail/attachments/attachment_text.h"

inline constexpr const char* kHelperProgramName = "corvidex-attachment-reader.exe";
inline constexpr const char* kHelperRequestFileName = "request.txt";
inline constexpr const char* kHelperResultFileName = "result.txt";

// The helper's exit codes. Any other code is that of a helper that did not end by itself: a crash ends it with the
// exception's code (0xC0000005 and the like).
enum HelperExitCode : unsigned {
  kHelperExitText = 0,      // result.txt holds the text (UTF-8)
  kHelperExitNoReader = 2,  // nothing reads this extension here; result.txt may say what was looked for
  kHelperExitFailed = 3,    // result.txt holds the reason (printable ASCII)
  kHelperExitBadRequest = 4,
};

struct HelperRequest {
  std::string extension;  // as AttachmentExtension gives it: 1 to 16 lower-case ASCII letters and digits
  bool filters = true;    // the system's document filters may be tried
  std::string converter;  // UTF-8 command line with "%1"; empty for none (a converter is tried before filters)
  std::size_t maxTextBytes = 1u << 20;
};

// The attachment's file name in the folder, from its extension.
std::string HelperInputFileName(const std::string& extension);

// request.txt: "key=value" lines in UTF-8.
std::string FormatHelperRequest(const HelperRequest& request);
// nullopt for a request that the client would not have written (a bad extension, a converter without %1, a line
// break inside a value, a missing or unknown key).
std::optional<HelperRequest> ParseHelperRequest(std::string_view text);

// The converter's command line: each "%1" replaced by path, in double quotes unless the command has them around
// the %1 already (so "%1" and %1 both give one argument, a path with spaces included).
std::string ConverterCommandLine(const std::string& command, const std::string& path);

// What a helper that ended by itself with exitCode and left result (nullopt: no result.txt) gives the index: text
// made valid UTF-8 without NULs, line ends as "\n", cut at maxTextBytes on a character; a reason that is printable
// ASCII.
AttachmentText HelperOutcome(unsigned exitCode, const std::optional<std::string>& result, std::size_t maxTextBytes);

// A reason as the diagnostic log takes it: printable ASCII, other bytes as '?', at most maxBytes.
std::string PrintableReason(std::string_view text, std::size_t maxBytes = 300);

// "0xC0000005".
std::string ExitCodeText(unsigned exitCode);
