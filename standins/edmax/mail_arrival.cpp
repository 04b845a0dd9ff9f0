// Mail that arrives while the client runs, and the send/receive state around it.
#include <algorithm>

#include "journal_text.h"
#include "standin_client.h"
#include "text_codec.h"
#include "unique_handle.h"

namespace {

const wchar_t kReceivingStatus[] = L"送受信中...";

// Writes in chunks of at most 16 MiB because WriteFile takes a DWORD length. It loops because one
// call may write less than asked, and a zero-byte write counts as failure so the loop cannot spin.
bool WriteAll(HANDLE file, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 16u << 20));
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

bool StandinClient::DeliverMessage(int folder, const std::string& fileName932, const std::wstring& source,
                                   std::string& error) {
  const std::wstring file = store_.MessageFile(folder, fileName932);
  // An empty path from MessageFile means the name was refused.
  if (file.empty()) {
    error = "not a message file name";
    return false;
  }
  const auto content = ReadWholeFile(source);
  if (!content) {
    error = "cannot read the source file";
    return false;
  }
  // A new message never replaces one the store holds: that would lose mail.
  UniqueFile target(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.valid()) {
    const DWORD code = GetLastError();
    error = code == ERROR_FILE_EXISTS ? "a message of that name exists" : "cannot create the message file";
    return false;
  }
  // A partly written file is closed and deleted, so the store is left without a truncated message.
  if (!WriteAll(target.get(), *content)) {
    target.Close();
    DeleteFileW(file.c_str());
    error = "cannot write the message file";
    return false;
  }
  target.Close();
  journal_.Write({"delivered", JText932(MailStore::MessagePath(store_.folder(folder), fileName932))});
  // Only a delivery into the folder on screen reloads the list.
  if (folder == currentFolder_) ReloadCurrentFolder();
  return true;
}

bool StandinClient::BeginReceive() {
  // Begin and end must alternate. A second BeginReceive, or an EndReceive without a begin, returns
  // false and writes no journal line.
  if (receiving_) return false;
  receiving_ = true;
  journal_.Write({"receiving", "begin"});
  window_.SetStatusText(kReceivingStatus);
  return true;
}

bool StandinClient::EndReceive() {
  if (!receiving_) return false;
  receiving_ = false;
  journal_.Write({"receiving", "end"});
  // The folder status replaces the receiving text on the status bar.
  ShowFolderStatus();
  return true;
}

int StandinClient::EdaIsCommunicatingNow() {
  // Plug-ins see 1 exactly between BeginReceive and EndReceive.
  const int result = receiving_ ? 1 : 0;
  journal_.Write({"call", "EDA_IsCommunicatingNow", JResult(result)});
  return result;
}

int StandinClient::EdaDispMessageOnStatusBar(const char* text) {
  // A null text clears the status bar, and JText932 journals it as NULL.
  window_.SetStatusText(text ? WideFrom932(text) : L"");
  journal_.Write({"call", "EDA_DispMessageOnStatusBar", JText932(text), JResult(1)});
  return 1;
}
