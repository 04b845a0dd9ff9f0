// What the helper gives its client: an exit code of HelperExitCode and the text of result.txt.
#pragma once

#include <string>

#include "external/helper_protocol.h"

struct ReadOutcome {
  unsigned exitCode = kHelperExitFailed;
  std::string result;  // the text, or the reason (printable ASCII)
};

inline ReadOutcome TextOutcome(std::string text) { return {kHelperExitText, std::move(text)}; }
inline ReadOutcome NoReaderOutcome(std::string why) { return {kHelperExitNoReader, std::move(why)}; }
inline ReadOutcome FailedOutcome(std::string why) { return {kHelperExitFailed, std::move(why)}; }

// "0x80004005" for the log.
inline std::string HresultText(long result) { return ExitCodeText(static_cast<unsigned>(result)); }
