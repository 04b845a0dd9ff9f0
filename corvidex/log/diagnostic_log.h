// The plug-in's diagnostic log: a file held open for appending, one line for each thing a maintainer may want to
// know (a setting that was not taken, what the message reader noticed), in UTF-8 or as the configuration wrote it.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

class CDiagnosticLog {
 public:
  CDiagnosticLog() = default;
  CDiagnosticLog(const CDiagnosticLog&) = delete;
  CDiagnosticLog& operator=(const CDiagnosticLog&) = delete;

  // Opens path for appending, creating it empty when it is missing and leaving any text in it unchanged. The
  // stream uses the Japanese locale where the platform has one, the classic locale otherwise. A path that cannot
  // be opened (no such drive, no access) leaves the stream closed; that is not reported. False only for an empty
  // path.
  bool Open(const std::string& path);

  bool IsOpen() const { return m_stream.is_open(); }
  // Appends line and a line end (CR LF on Windows), written through at once so that the line survives a crash of
  // the client. Nothing while the stream is closed. Safe from several threads: each line is written whole.
  void WriteLine(std::string_view line);
  const std::string& Path() const { return m_path; }

 private:
  void WriteLineLocked(std::string_view line);

  std::string m_path;
  std::ofstream m_stream;
};

// Starts the plug-in's one log with path, once: later calls return true and change nothing. The log lives until
// the plug-in library is unloaded. Returns false only for an empty path (the log then stays without a file).
bool StartDiagnosticLog(const char* path);

// Writes line to the plug-in's log; nothing when the log was not started or has no file.
void LogDiagnostic(std::string_view line);

// The path of the plug-in's log when it has its file open; empty otherwise (a box then points to no log).
std::string DiagnosticLogPath();
