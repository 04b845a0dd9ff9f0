#include "external/private_folder.h"

#include <windows.h>
#include <sddl.h>

#include <atomic>

#include "external/folder_cleanup.h"
#include "external/kernel_handle.h"
#include "external/private_folder_name.h"
#include "external/wide_text.h"

namespace {

constexpr ULONGLONG kRemoveRetryMilliseconds = 2000;
constexpr DWORD kRemovePauseMilliseconds = 50;

// The text form of the user's own SID (S-1-5-21-...); empty when it cannot be had.
std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const CKernelHandle owned(token);
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  if (!GetTokenInformation(owned.Get(), TokenUser, buffer, sizeof buffer, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return {};
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

// The security descriptor that gives the user (and the system) full access and inherits nothing from the
// temporary folder; null where it cannot be made, and the folder then takes what the temporary folder gives, which
// on a user's machine is again the user's alone.
class CPrivateDescriptor {
 public:
  CPrivateDescriptor() {
    const std::wstring sid = UserSid();
    if (sid.empty()) return;
    const std::wstring description = L"D:P(A;OICI;FA;;;" + sid + L")(A;OICI;FA;;;SY)";
    ConvertStringSecurityDescriptorToSecurityDescriptorW(description.c_str(), SDDL_REVISION_1, &m_descriptor, nullptr);
  }
  ~CPrivateDescriptor() {
    if (m_descriptor) LocalFree(m_descriptor);
  }
  CPrivateDescriptor(const CPrivateDescriptor&) = delete;
  CPrivateDescriptor& operator=(const CPrivateDescriptor&) = delete;
  PSECURITY_DESCRIPTOR Get() const { return m_descriptor; }

 private:
  PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

}  // namespace

CPrivateFolder::~CPrivateFolder() { Remove(); }

bool CPrivateFolder::Create() {
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) {
    m_error = "no temporary folder (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  static std::atomic<unsigned> counter{0};
  const CPrivateDescriptor descriptor;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
  DWORD error = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = PrivateFolderName(GetCurrentProcessId(), counter.fetch_add(1), GetTickCount());
    const std::wstring path = std::wstring(temporary) + std::wstring(name.begin(), name.end());
    if (CreateDirectoryW(path.c_str(), descriptor.Get() ? &attributes : nullptr)) {
      m_path = path + L"\\";
      return true;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  m_error = "could not make a temporary folder (error " + std::to_string(error) + ")";
  return false;
}

std::wstring CPrivateFolder::PathOf(std::string_view name) const { return m_path + WideFromUtf8(name); }

bool CPrivateFolder::WriteFile(std::string_view name, std::string_view bytes) {
  CKernelHandle file(
      CreateFileW(PathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file.IsValid()) {
    m_error = "could not write " + std::string(name) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
      m_error = "could not write " + std::string(name) + " (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::optional<std::string> CPrivateFolder::ReadFile(std::string_view name, std::size_t maxBytes) const {
  CKernelHandle file(CreateFileW(PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  while (bytes.size() < maxBytes) {
    DWORD read = 0;
    const std::size_t room = maxBytes - bytes.size();
    const DWORD want = room < sizeof buffer ? static_cast<DWORD>(room) : static_cast<DWORD>(sizeof buffer);
    if (!::ReadFile(file.Get(), buffer, want, &read, nullptr) || read == 0) break;
    bytes.append(buffer, read);
  }
  return bytes;
}

void CPrivateFolder::Remove() {
  if (m_path.empty()) return;
  // A process killed a moment ago may still hold a file for the while its end takes, and a virus scanner may hold
  // one it is looking at: the removal is tried again for that long.
  const ULONGLONG deadline = GetTickCount64() + kRemoveRetryMilliseconds;
  while (!RemoveFolderTree(m_path) && GetTickCount64() < deadline) Sleep(kRemovePauseMilliseconds);
  m_path.clear();
}
