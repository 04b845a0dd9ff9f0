#include "script_runner.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "journal_text.h"
#include "screenshot.h"
#include "standin_client.h"
#include "text_codec.h"
#include "unique_handle.h"
#include "user_input.h"

namespace {

constexpr UINT kFilePollMs = 50;
constexpr UINT kCallPollMs = 10;
constexpr UINT kKeystrokeIntervalMs = 100;  // a person typing steadily

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int Number(const std::string& text) { return std::atoi(text.c_str()); }

// The message files (*.eml) of a folder outside the store, by their code page 932 names in byte order: the order
// in which a receive stores them. Nothing when the folder cannot be read.
std::optional<std::vector<std::pair<std::string, std::wstring>>> IncomingMessages(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW((folder + L"\\*.eml").c_str(), &data));
  if (!find.valid()) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::pair<std::string, std::wstring>>{};
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::wstring>> files;
  do {
    const std::wstring_view name = data.cFileName;
    const bool message = name.size() > 4 && CompareStringOrdinal(name.data() + name.size() - 4, 4, L".eml", 4, TRUE) ==
                                                CSTR_EQUAL;  // the pattern also matches the short names of ".emlx"
    if (message && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      files.emplace_back(To932(data.cFileName), data.cFileName);
  } while (FindNextFileW(find.get(), &data));
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

ScriptRunner::ScriptRunner(StandinClient& client, std::vector<Statement> statements)
    : client_(client), statements_(std::move(statements)) {}

void ScriptRunner::Start() { PostStep(); }

void ScriptRunner::PostStep() {
  if (stepPosted_ || finished_) return;
  stepPosted_ = true;
  client_.window().PostScriptStep();
}

void ScriptRunner::Step() {
  stepPosted_ = false;
  if (finished_ || waitingForCommand_) return;
  // A modal loop of a running plug-in command dispatched this step: the statement waits for the command's end.
  if (client_.plugins().commandRunning()) {
    waitingForCommand_ = true;
    return;
  }
  if (next_ >= statements_.size()) {
    finished_ = true;
    client_.Quit();
    return;
  }
  const Statement& statement = statements_[next_++];
  client_.journal().Write({"script", JInt(statement.line), JText(statement.text)});
  switch (Execute(statement)) {
    case Outcome::kNext:
      PostStep();
      break;
    case Outcome::kWaitCommand:
      waitingForCommand_ = true;
      break;
    case Outcome::kWaitTimer:
    case Outcome::kWaitFile:
      break;
    case Outcome::kFinished:
      finished_ = true;
      break;
  }
}

void ScriptRunner::OnTimer(UINT_PTR id) {
  if (id == kWaitTimer) {
    // A window timer may fire a tick early; a script's wait lasts at least what it says by the system's clock.
    const ULONGLONG now = GetTickCount64();
    if (now < waitEnd_) {
      SetTimer(client_.window().main(), kWaitTimer, static_cast<UINT>(waitEnd_ - now), nullptr);
      return;
    }
    KillTimer(client_.window().main(), kWaitTimer);
    if (std::exchange(endReceiveAfterWait_, false)) client_.EndReceive();
    PostStep();
  } else if (id == kTypingTimer) {
    keystrokes_ += SendUserInput(client_.window().main(), UserInputKind::kKey) ? 1 : 0;
    if (static_cast<LONG>(GetTickCount() - typingEnd_) < 0) return;
    KillTimer(client_.window().main(), kTypingTimer);  // the last keystroke came at the end
    client_.journal().Write({"typed", JInt(keystrokes_)});
    PostStep();
  } else if (id == kCallTimer) {
    const bool called = client_.journal().watchedSeen();
    if (!called && static_cast<LONG>(GetTickCount() - callDeadline_) < 0) return;
    KillTimer(client_.window().main(), kCallTimer);
    client_.journal().Watch({}, {});
    if (!called) Fail(awaitedCall_, "not called in time");
    PostStep();
  } else if (id == kFileTimer && followWaiting_) {
    if (!FileExists(FollowedChunk()) && !FileExists(FollowedStop())) return;
    KillTimer(client_.window().main(), kFileTimer);
    followWaiting_ = false;
    next_ = followStatement_;  // the follow statement takes the chunk or ends
    PostStep();
  } else if (id == kFileTimer && FileExists(awaitedFile_)) {
    KillTimer(client_.window().main(), kFileTimer);
    PostStep();
  }
}

void ScriptRunner::StartWait(int ms) {
  waitEnd_ = GetTickCount64() + static_cast<ULONGLONG>(ms);
  SetTimer(client_.window().main(), kWaitTimer, static_cast<UINT>(ms), nullptr);
}

void ScriptRunner::OnCommandFinished() {
  if (!waitingForCommand_ || client_.plugins().commandRunning()) return;
  waitingForCommand_ = false;
  PostStep();
}

void ScriptRunner::Fail(const Statement& statement, const std::string& reason) {
  client_.journal().Write({"script-error", JInt(statement.line), JText(statement.text), JText(reason)});
}

ScriptRunner::Outcome ScriptRunner::Execute(const Statement& statement) {
  const std::string& verb = statement.verb;
  const auto& args = statement.args;
  if (verb == "select") {
    const int folder = client_.store().FindByRelPath(WideFromUtf8(args[0]));
    if (folder < 0) {
      Fail(statement, "no such folder");
    } else {
      client_.SelectFolder(folder);
    }
    return Outcome::kNext;
  }
  if (verb == "command") return PickMenuCommand(statement);
  if (verb == "invoke" || verb == "event") {
    LoadedPlugin* plugin = client_.plugins().Find(args[0]);
    if (!plugin) {
      Fail(statement, "no such plug-in");
      return Outcome::kNext;
    }
    if (verb == "invoke") {
      client_.plugins().RunCommand(*plugin, Number(args[1]));
      return Outcome::kNext;
    }
    const int hID = Number(args[1]);
    const int kind = Number(args[2]);
    if (hID == 1000) {
      client_.plugins().SendInfoEvent(*plugin);
    } else if (hID == 1001) {
      HMENU menu = CreatePopupMenu();
      client_.plugins().SendMenuEvent(*plugin, kind, menu);
      DestroyMenu(menu);
    } else {
      client_.plugins().SendOtherEvent(*plugin, hID, kind);
    }
    return Outcome::kNext;
  }
  if (verb == "wait") {
    const int ms = Number(args[0]);
    if (ms <= 0) return Outcome::kNext;
    StartWait(ms);
    return Outcome::kWaitTimer;
  }
  if (verb == "wait-call") {
    // The journal notes the call as the plug-in makes it; a short timer sees to it from the client's loop.
    client_.journal().Watch("call", args[0]);
    awaitedCall_ = statement;
    callDeadline_ = GetTickCount() + static_cast<DWORD>(Number(args[1]));
    SetTimer(client_.window().main(), kCallTimer, kCallPollMs, nullptr);
    return Outcome::kWaitTimer;
  }
  if (verb == "msgbox") {
    // A box of the client's own, owned by its main window, which it disables while the box is up.
    client_.hooks().AnswerNextBoxAfter(Number(args[0]));
    MessageBoxW(client_.window().main(), WideFromUtf8(args[1]).c_str(), L"edmax-standin", MB_OK);
    return Outcome::kNext;
  }
  if (verb == "snap") {
    const std::wstring path = WideFromUtf8(args[0]);
    const bool saved = SaveScreenshot(path);
    client_.journal().Write({"snap", JWide(path), saved ? "ok" : "failed"});
    return Outcome::kNext;
  }
  if (verb == "snap-dialog") {
    client_.hooks().ArmDialogSnapshot(WideFromUtf8(args[0]), Number(args[1]));
    return Outcome::kNext;
  }
  if (verb == "delete") {
    const int folder = client_.store().FindByRelPath(WideFromUtf8(args[0]));
    if (folder <= 0) {
      Fail(statement, "no such folder");
    } else if (!client_.DeleteMessage(folder, To932(WideFromUtf8(args[1])))) {
      Fail(statement, "cannot delete the message");
    }
    return Outcome::kNext;
  }
  if (verb == "deliver") return Deliver(statement);
  if (verb == "receive") return Receive(statement);
  if (verb == "receive-begin" || verb == "receive-end") {
    const bool begin = verb == "receive-begin";
    if (!(begin ? client_.BeginReceive() : client_.EndReceive())) {
      Fail(statement, begin ? "already receiving" : "not receiving");
    }
    return Outcome::kNext;
  }
  if (verb == "input") {
    UserInputKind kind = UserInputKind::kKey;
    ParseUserInputKind(args[0], kind);
    const bool sent = SendUserInput(client_.window().main(), kind);
    client_.journal().Write({"input", JText(args[0]), sent ? "ok" : "failed"});
    return Outcome::kNext;
  }
  if (verb == "typing") {
    // Keystrokes every kKeystrokeIntervalMs for that long, the first at once; the client's loop runs in between.
    typingEnd_ = GetTickCount() + static_cast<DWORD>(Number(args[0]));
    keystrokes_ = SendUserInput(client_.window().main(), UserInputKind::kKey) ? 1 : 0;
    SetTimer(client_.window().main(), kTypingTimer, kKeystrokeIntervalMs, nullptr);
    return Outcome::kWaitTimer;
  }
  if (verb == "idle") {
    client_.journal().Write({"idle", JInt(SystemIdleMilliseconds())});
    return Outcome::kNext;
  }
  if (verb == "show") {
    if (!client_.ShowMessage(To932(WideFromUtf8(args[0])))) Fail(statement, "no such message in the current folder");
    return Outcome::kNext;
  }
  if (verb == "save-view") return SaveView(statement);
  if (verb == "follow") return Follow(statement);
  if (verb == "touch") {
    client_.journal().Flush();
    UniqueFile file(CreateFileW(WideFromUtf8(args[0]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) Fail(statement, "cannot create the file");
    return Outcome::kNext;
  }
  if (verb == "wait-file") {
    awaitedFile_ = WideFromUtf8(args[0]);
    if (FileExists(awaitedFile_)) return Outcome::kNext;
    client_.journal().Flush();
    SetTimer(client_.window().main(), kFileTimer, kFilePollMs, nullptr);
    return Outcome::kWaitFile;
  }
  if (verb == "quit") {
    client_.Quit();
    return Outcome::kFinished;
  }
  Fail(statement, "unknown statement");
  return Outcome::kNext;
}

ScriptRunner::Outcome ScriptRunner::PickMenuCommand(const Statement& statement) {
  LoadedPlugin* plugin = client_.plugins().Find(statement.args[0]);
  const int nID = Number(statement.args[1]);
  const auto menuId = plugin ? client_.plugins().MenuIdOf(*plugin, nID) : std::nullopt;
  // The item must be in the menu bar now, as a user would find it (GetMenuState searches the submenus).
  const UINT state = menuId ? GetMenuState(GetMenu(client_.window().main()), static_cast<UINT>(*menuId), MF_BYCOMMAND)
                            : static_cast<UINT>(-1);
  if (state == static_cast<UINT>(-1)) {
    client_.journal().Write({"command-missing", JText(statement.args[0]), JInt(nID)});
    return Outcome::kNext;
  }
  if (state & (MF_GRAYED | MF_DISABLED)) {
    client_.journal().Write({"command-disabled", JText(statement.args[0]), JInt(nID)});
    return Outcome::kNext;
  }
  PostMessageW(client_.window().main(), WM_COMMAND, MAKEWPARAM(*menuId, 0), 0);
  return Outcome::kWaitCommand;
}

ScriptRunner::Outcome ScriptRunner::Deliver(const Statement& statement) {
  const int folder = client_.store().FindByRelPath(WideFromUtf8(statement.args[0]));
  std::string error;
  if (folder <= 0) {
    Fail(statement, "no such folder");
  } else if (!client_.DeliverMessage(folder, To932(WideFromUtf8(statement.args[1])), WideFromUtf8(statement.args[2]),
                                     error)) {
    Fail(statement, error);
  }
  return Outcome::kNext;
}

// A receive as the client makes one: the state begins, every message waiting in the source folder is stored in
// the target folder (the count changes while the client is still receiving), and the state ends when the time is
// up.
ScriptRunner::Outcome ScriptRunner::Receive(const Statement& statement) {
  const int folder = client_.store().FindByRelPath(WideFromUtf8(statement.args[1]));
  const auto incoming = IncomingMessages(WideFromUtf8(statement.args[2]));
  if (folder <= 0) {
    Fail(statement, "no such folder");
  } else if (!incoming) {
    Fail(statement, "cannot read the source folder");
  } else if (!client_.BeginReceive()) {
    Fail(statement, "already receiving");
  } else {
    for (const auto& [name932, name] : *incoming) {
      std::string error;
      if (!client_.DeliverMessage(folder, name932, WideFromUtf8(statement.args[2]) + L"\\" + name, error)) {
        Fail(statement, error + ": " + Utf8FromWide(name));
      }
    }
    const int ms = Number(statement.args[0]);
    if (ms <= 0) {
      client_.EndReceive();
      return Outcome::kNext;
    }
    endReceiveAfterWait_ = true;
    StartWait(ms);
    return Outcome::kWaitTimer;
  }
  return Outcome::kNext;
}

// The text of the message view as UTF-8, for tests that read what a user sees.
ScriptRunner::Outcome ScriptRunner::SaveView(const Statement& statement) {
  HWND view = client_.window().view();
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(view)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(view, text.data(), static_cast<int>(text.size()))));
  const std::string utf8 = Utf8FromWide(text);
  UniqueFile file(CreateFileW(WideFromUtf8(statement.args[0]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file.valid() || !WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) ||
      written != utf8.size()) {
    Fail(statement, "cannot write the file");
  }
  return Outcome::kNext;
}

std::wstring ScriptRunner::FollowedChunk() const {
  return followFolder_ + L"\\chunk-" + std::to_wstring(chunksFollowed_ + 1) + L".txt";
}

std::wstring ScriptRunner::FollowedStop() const { return followFolder_ + L"\\stop"; }

// Statements that a test hands over while the client runs: chunk-1.txt, chunk-2.txt, ... in the folder, each run
// in turn (then chunk-N.done is created, the journal written first), until the file "stop" appears there. A chunk
// runs in place of this statement, followed by this statement again.
ScriptRunner::Outcome ScriptRunner::Follow(const Statement& statement) {
  const Statement follow = statement;  // the insertion below moves the statements
  followFolder_ = WideFromUtf8(follow.args[0]);
  const std::wstring chunk = FollowedChunk();
  if (FileExists(chunk)) {
    ++chunksFollowed_;
    std::vector<std::string> errors;
    std::vector<Statement> chunkStatements = LoadScript(chunk, errors);
    for (const std::string& error : errors) {
      client_.journal().Write({"script-error", JInt(follow.line), JText(Utf8FromWide(chunk) + ": " + error)});
    }
    if (!errors.empty()) chunkStatements.clear();  // like a script, a chunk with a line that is no statement never runs
    const std::string done = Utf8FromWide(chunk.substr(0, chunk.size() - 4) + L".done");
    chunkStatements.push_back(Statement{follow.line, "touch " + done, "touch", {done}});
    chunkStatements.push_back(follow);
    statements_.insert(statements_.begin() + static_cast<std::ptrdiff_t>(next_), chunkStatements.begin(),
                       chunkStatements.end());
    return Outcome::kNext;
  }
  if (FileExists(FollowedStop())) return Outcome::kNext;
  client_.journal().Flush();
  followStatement_ = next_ - 1;
  followWaiting_ = true;
  SetTimer(client_.window().main(), kFileTimer, kFilePollMs, nullptr);
  return Outcome::kWaitFile;
}
