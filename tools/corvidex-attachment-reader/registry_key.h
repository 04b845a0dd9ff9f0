// A key of the registry opened for reading, closed with its owner.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

class CRegistryKey {
 public:
  CRegistryKey() = default;
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;
  ~CRegistryKey() {
    if (m_key) RegCloseKey(m_key);
  }

  bool Open(HKEY parent, const std::wstring& path) {
    if (m_key) RegCloseKey(m_key);
    m_key = nullptr;
    return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &m_key) == ERROR_SUCCESS;
  }

  // A text value (the key's default value when name is empty), environment variables expanded in REG_EXPAND_SZ;
  // nullopt when there is none, it is no text or it is longer than a path may be.
  std::optional<std::wstring> Text(const wchar_t* name = nullptr) const {
    wchar_t value[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof(wchar_t);  // room for a NUL the value may lack
    if (!m_key ||
        RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    std::wstring text(value);
    if (type == REG_EXPAND_SZ) {
      wchar_t expanded[1024] = {};
      const DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded, 1024);
      if (length == 0 || length > 1024) return std::nullopt;
      text = expanded;
    }
    if (text.empty()) return std::nullopt;
    return text;
  }

 private:
  HKEY m_key = nullptr;
};
