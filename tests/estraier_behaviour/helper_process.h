// The second process that the table's locking cases need: estraier-holder, which lies beside the test program and
// loads the same library under test (ESTRAIER_LIBRARY is inherited).
#pragma once

#include <string>
#include <vector>

class HelperProcess {
 public:
  HelperProcess() = default;
  ~HelperProcess();  // ends a helper that is still running
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Starts estraier-holder with the arguments; false when it cannot be started.
  bool Start(const std::vector<std::string>& args);
  // Waits for it to end (at most a minute) and gives its exit code; -1 when it did not end or never started.
  int Wait();

 private:
  long long handle_ = -1;  // process id, or process handle on Windows
};

// Waits (at most a minute) until the file exists; false when it never did.
bool WaitForFile(const std::string& path);
bool HelperFileExists(const std::string& path);
void SleepMilliseconds(unsigned milliseconds);
