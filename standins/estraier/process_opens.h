// The databases that this process has open, as the library keeps them: a second open of one of them is refused at
// once (error 2, access forbidden) instead of waiting for the lock that the first one holds.
#pragma once

#include <string>

namespace estraier_standin {

// Marks a database folder open in this process for as long as it lives, when it was free.
class ProcessOpenMark {
 public:
  ProcessOpenMark() = default;
  ~ProcessOpenMark() { Release(); }
  ProcessOpenMark(const ProcessOpenMark&) = delete;
  ProcessOpenMark& operator=(const ProcessOpenMark&) = delete;

  // False when another open of this process holds the folder (or its full path cannot be had).
  bool Take(const std::string& directory);
  void Release();

 private:
  std::string key_;  // the folder's full path; empty while nothing is held
};

}  // namespace estraier_standin
