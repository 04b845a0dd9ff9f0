// How a built-in reader of attachments fails. The kind decides what its caller does next: a file the readers do not
// read may go to another reader; a malformed file or one past a limit gives a line in the diagnostic log and no text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

enum class ReadFailureKind {
  kMalformed,    // the bytes are not what their kind says: a broken archive, XML that does not parse
  kLimit,        // reading on would pass a limit: size, entries, expansion, nesting, memory
  kUnsupported,  // well-formed, but using what the readers do not read: encryption, another compression
};

struct ReadFailure {
  ReadFailureKind kind;
  std::string message;  // printable ASCII, for the diagnostic log
};

inline ReadFailure Malformed(std::string message) { return {ReadFailureKind::kMalformed, std::move(message)}; }
inline ReadFailure LimitReached(std::string message) { return {ReadFailureKind::kLimit, std::move(message)}; }
inline ReadFailure Unsupported(std::string message) { return {ReadFailureKind::kUnsupported, std::move(message)}; }

// A step that gives nothing but may fail: nullopt when it succeeded.
using ReadStatus = std::optional<ReadFailure>;

// A value, or the failure that stopped the reader from giving one.
template <typename T>
class ReadResult {
 public:
  ReadResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  ReadResult(ReadFailure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return m_state.index() == 0; }
  T& value() { return *std::get_if<0>(&m_state); }
  const T& value() const { return *std::get_if<0>(&m_state); }
  ReadFailure& failure() { return *std::get_if<1>(&m_state); }

 private:
  std::variant<T, ReadFailure> m_state;
};

// A name from an attachment (an archive entry, a file name) as it may stand in a message: printable ASCII, bounded.
inline std::string PrintableName(std::string_view name) {
  std::string printable;
  for (const char c : name.substr(0, 60)) printable.push_back(c < 0x20 || c > 0x7E ? '?' : c);
  if (name.size() > 60) printable += "...";
  return printable;
}
