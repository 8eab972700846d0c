#pragma once
// An owned open registry key with typed value access, in the manner of ATL's CRegKey.
// Every operation answers the system error code of the call beneath it.

#include "platform/registry/Registry.h"

#include <string>
#include <vector>

class CRegKey {
public:
    CRegKey() noexcept = default;
    explicit CRegKey(HKEY hKey) noexcept : m_hKey(hKey) {}
    CRegKey(CRegKey&& other) noexcept : m_hKey(other.Detach()) {}
    CRegKey& operator=(CRegKey&& other) noexcept;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey() { Close(); }

    operator HKEY() const noexcept { return m_hKey; }
    void Attach(HKEY hKey) noexcept;
    HKEY Detach() noexcept;

    LONG Create(HKEY hKeyParent, const char* keyName, REGSAM samDesired = KEY_READ | KEY_WRITE,
                DWORD* disposition = nullptr);
    LONG Open(HKEY hKeyParent, const char* keyName, REGSAM samDesired = KEY_READ | KEY_WRITE);
    LONG Close() noexcept;

    LONG QueryStringValue(const char* valueName, std::string& value) const;
    LONG SetStringValue(const char* valueName, const std::string& value, DWORD type = REG_SZ);
    LONG QueryDWORDValue(const char* valueName, DWORD& value) const;
    LONG SetDWORDValue(const char* valueName, DWORD value);
    LONG QueryQWORDValue(const char* valueName, ULONGLONG& value) const;
    LONG SetQWORDValue(const char* valueName, ULONGLONG value);
    LONG QueryBinaryValue(const char* valueName, std::vector<BYTE>& value) const;
    LONG SetBinaryValue(const char* valueName, const void* data, DWORD size);
    // Any value as its type and raw bytes (texts without their terminating NUL).
    LONG QueryValue(const char* valueName, DWORD& type, std::vector<BYTE>& data) const;

    // Creates the subkey keyName when missing and sets its value valueName (default value when
    // null) to the text value.
    LONG SetKeyValue(const char* keyName, const std::string& value, const char* valueName = nullptr);

    LONG DeleteValue(const char* valueName);
    LONG DeleteSubKey(const char* subKeyName);      // refuses a key that has subkeys
    LONG RecurseDeleteKey(const char* subKeyName);  // the subkey with everything under it

    LONG EnumKey(DWORD index, std::string& name) const;
    LONG EnumValue(DWORD index, std::string& name, DWORD* type = nullptr) const;

    HKEY m_hKey = nullptr;

private:
    LONG queryTyped(const char* valueName, DWORD wantedType, std::vector<BYTE>& data) const;
};
