// Runs a script's statements one after another from the client's message loop. A statement that has to wait
// (a pause, a menu command, a file) resumes the script when it is done; while a plug-in command runs, and so
// while its modal dialog dispatches messages, no statement starts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "script.h"

class StandinClient;

class ScriptRunner {
 public:
  static constexpr UINT_PTR kWaitTimer = 0x5E01;
  static constexpr UINT_PTR kFileTimer = 0x5E02;
  static constexpr UINT_PTR kTypingTimer = 0x5E03;
  static constexpr UINT_PTR kCallTimer = 0x5E04;

  ScriptRunner(StandinClient& client, std::vector<Statement> statements);

  void Start();
  // The posted step message has arrived.
  void Step();
  void OnTimer(UINT_PTR id);
  // A plug-in command has returned.
  void OnCommandFinished();

 private:
  enum class Outcome { kNext, kWaitTimer, kWaitCommand, kWaitFile, kFinished };

  Outcome Execute(const Statement& statement);
  Outcome PickMenuCommand(const Statement& statement);
  Outcome Deliver(const Statement& statement);
  Outcome Receive(const Statement& statement);
  Outcome SaveView(const Statement& statement);
  Outcome Follow(const Statement& statement);
  std::wstring FollowedChunk() const;
  std::wstring FollowedStop() const;
  void Fail(const Statement& statement, const std::string& reason);
  void PostStep();
  // wait and receive: the client's own timer, rearmed until the time has passed.
  void StartWait(int ms);

  StandinClient& client_;
  std::vector<Statement> statements_;
  std::size_t next_ = 0;
  bool stepPosted_ = false;
  bool waitingForCommand_ = false;
  bool finished_ = false;
  std::wstring awaitedFile_;
  bool endReceiveAfterWait_ = false;
  ULONGLONG waitEnd_ = 0;   // wait: the tick count before which the script does not go on
  DWORD callDeadline_ = 0;  // wait-call: the tick count at which the wait gives up
  Statement awaitedCall_;
  DWORD typingEnd_ = 0;  // typing: the tick count at which the keystrokes stop
  int keystrokes_ = 0;
  // follow: the folder watched for further statements, the number of chunks taken, and the follow statement that
  // runs again when a chunk or the stop file appears.
  std::wstring followFolder_;
  int chunksFollowed_ = 0;
  std::size_t followStatement_ = 0;
  bool followWaiting_ = false;  // a receive statement's time is up when its wait ends
};
