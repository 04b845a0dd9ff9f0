/*
 * Writes and checks request.txt, builds a converter's command line, and turns a finished helper's
 * exit code and result.txt into the index's AttachmentText. FormatHelperRequest writes all four
 * keys every time. ParseHelperRequest accepts them in any order but rejects anything the formatter
 * could not have produced. HelperOutcome checks the exit code before it trusts the result, and it
 * uses PrintableReason and ExitCodeText so that reasons stay printable ASCII.
 */
#include "external/helper_protocol.h"

#include <charconv>

#include "external/reader_settings.h"
#include "mail/attachments/text_sink.h"
#include "mail/charset/utf8.h"

namespace {

constexpr std::size_t kMaxRequestTextBytes = 64u << 20;

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string HelperInputFileName(const std::string& extension) { return "attachment." + extension; }

std::string FormatHelperRequest(const HelperRequest& request) {
  std::string text = "extension=" + request.extension + "\n";
  text += std::string("filters=") + (request.filters ? "on" : "off") + "\n";
  text += "maxtext=" + std::to_string(request.maxTextBytes) + "\n";
  text += "converter=" + request.converter + "\n";
  return text;
}

std::optional<HelperRequest> ParseHelperRequest(std::string_view text) {
  HelperRequest request;
  // One flag per key, in the order extension, filters, maxtext, converter; a key given twice is
  // accepted and its last value wins.
  bool seen[4] = {};
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank lines and a CR before the LF are tolerated, but any CR still inside the line
    // afterwards makes the HasLineBreak check below reject it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || HasLineBreak(line)) return std::nullopt;
    const std::string_view key = line.substr(0, equals);
    const std::string value(line.substr(equals + 1));
    if (key == "extension") {
      // The value must come back unchanged from AttachmentExtension, so only an extension the
      // client itself could derive passes.
      if (AttachmentExtension("." + value) != value) return std::nullopt;
      request.extension = value;
      seen[0] = true;
    } else if (key == "filters") {
      if (value != "on" && value != "off") return std::nullopt;
      request.filters = value == "on";
      seen[1] = true;
    } else if (key == "maxtext") {
      std::size_t bytes = 0;
      // Rejects an empty value, trailing characters as in "12x", zero, and anything over 64 MiB;
      // "1048576" passes.
      const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
      if (value.empty() || error != std::errc() || at != value.data() + value.size() || bytes == 0 ||
          bytes > kMaxRequestTextBytes) {
        return std::nullopt;
      }
      request.maxTextBytes = bytes;
      seen[2] = true;
    } else if (key == "converter") {
      // An empty converter means none; any other must contain %1.
      if (!value.empty() && value.find("%1") == std::string::npos) return std::nullopt;
      request.converter = value;
      seen[3] = true;
    } else {
      return std::nullopt;
    }
  }
  for (const bool s : seen) {
    if (!s) return std::nullopt;
  }
  return request;
}

std::string ConverterCommandLine(const std::string& command, const std::string& path) {
  std::string line;
  std::size_t at = 0;
  while (at < command.size()) {
    const auto mark = command.find("%1", at);
    if (mark == std::string::npos) {
      line.append(command, at, std::string::npos);
      break;
    }
    line.append(command, at, mark - at);
    // Quoted only when a double quote sits right before and right after the %1, and the bounds
    // checks keep both indexes inside the string. For example, tool %1 with path C:\a b.doc gives
    // tool "C:\a b.doc", and tool "%1" gives the same.
    const bool quoted = mark > 0 && command[mark - 1] == '"' && mark + 2 < command.size() && command[mark + 2] == '"';
    line += quoted ? path : "\"" + path + "\"";
    at = mark + 2;
  }
  return line;
}

std::string PrintableReason(std::string_view text, std::size_t maxBytes) {
  std::string reason;
  for (const char c : text) {
    if (reason.size() >= maxBytes) break;
    // Runs of CR, LF and tab become one space, never a leading one. The size check comes before
    // each push, so the result never exceeds maxBytes.
    if (c == '\r' || c == '\n' || c == '\t') {
      if (!reason.empty() && reason.back() != ' ') reason.push_back(' ');
      continue;
    }
    // Whether char is signed or not, bytes above 0x7E become '?'.
    reason.push_back(c < 0x20 || c > 0x7E ? '?' : c);
  }
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  return reason;
}

std::string ExitCodeText(unsigned exitCode) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Eight hex digits from the high nibble down, so 5 gives "0x00000005".
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(exitCode >> shift) & 0xF]);
  return text;
}

AttachmentText HelperOutcome(unsigned exitCode, const std::optional<std::string>& result, std::size_t maxTextBytes) {
  AttachmentText outcome;
  // No-reader is checked before anything else because that code may come with no result file at
  // all.
  if (exitCode == kHelperExitNoReader) {
    outcome.outcome = AttachmentOutcome::kNoReader;
    outcome.reason = result && !result->empty() ? PrintableReason(*result) : "no filter or converter for its kind";
    return outcome;
  }
  outcome.outcome = AttachmentOutcome::kFailed;
  // Codes that promise a result but left none fail with the code in decimal; other unknown codes
  // are later shown in hex as crashes.
  if ((exitCode == kHelperExitText || exitCode == kHelperExitFailed) && !result) {
    outcome.reason = "reader ended without a result (exit code " + std::to_string(exitCode) + ")";
    return outcome;
  }
  if (exitCode == kHelperExitFailed) {
    outcome.reason = result->empty() ? "reader failed" : PrintableReason(*result);
    return outcome;
  }
  if (exitCode == kHelperExitBadRequest) {
    outcome.reason = "reader refused its request";
    return outcome;
  }
  if (exitCode != kHelperExitText) {
    outcome.reason = "reader crashed (exit code " + ExitCodeText(exitCode) + ")";
    return outcome;
  }

  std::string checked;
  AppendUtf8Checked(*result, checked);
  CTextSink sink(maxTextBytes);
  std::size_t at = 0;
  while (at < checked.size() && !sink.Full()) {
    // Example: "a\r\nb\rc\0d" gives "a\nb\ncd", because each CR ends a line, an LF right after it
    // is skipped, and the NUL is dropped.
    const auto stop = checked.find_first_of(std::string_view("\r\0", 2), at);
    sink.Append(std::string_view(checked).substr(at, stop == std::string::npos ? std::string::npos : stop - at));
    if (stop == std::string::npos) break;
    // CR LF and a lone CR end a line alike; a NUL is dropped.
    if (checked[stop] == '\r') {
      sink.Append("\n");
      at = stop + 1 < checked.size() && checked[stop + 1] == '\n' ? stop + 2 : stop + 1;
    } else {
      at = stop + 1;
    }
  }
  outcome.outcome = AttachmentOutcome::kText;
  if (sink.Truncated()) outcome.reason = "text cut at " + std::to_string(maxTextBytes) + " bytes";
  outcome.text = sink.Take();
  return outcome;
}
