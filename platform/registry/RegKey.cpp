/*
 * Wraps one registry key handle and turns the registry's raw byte values into strings, numbers and
 * byte vectors. Create and Open obtain a handle and pass it to Attach, which closes the one held
 * before; Detach gives it up without closing. Typed reads run through queryTyped, which checks the
 * type, down to QueryValue, which sizes the buffer. Methods that reach the registry return its
 * result code and throw nothing of their own for a failed call, so callers must look at the code
 * before using an output.
 */
#include "platform/registry/RegKey.h"

#include <cstring>
#include <utility>

CRegKey& CRegKey::operator=(CRegKey&& other) noexcept
{
    // The other object gives up its handle before Attach closes the one held here, so the moved
    // handle has one owner throughout.
    if (this != &other)
        Attach(other.Detach());
    return *this;
}

// Takes over hKey and closes the handle held until now. It must not be the handle already held,
// which would be closed and then kept.
void CRegKey::Attach(HKEY hKey) noexcept
{
    Close();
    m_hKey = hKey;
}

HKEY CRegKey::Detach() noexcept
{
    return std::exchange(m_hKey, nullptr);
}

LONG CRegKey::Create(HKEY hKeyParent, const char* keyName, REGSAM samDesired, DWORD* disposition)
{
    // The new handle goes to a local first, so a failed call leaves the key held here open. The
    // old handle is closed only after success, which lets hKeyParent be this object's own handle.
    HKEY key = nullptr;
    const LONG rc = RegCreateKeyEx(hKeyParent, keyName, 0, nullptr, REG_OPTION_NON_VOLATILE, samDesired, nullptr, &key,
                                   disposition);
    if (rc == ERROR_SUCCESS)
        Attach(key);
    return rc;
}

LONG CRegKey::Open(HKEY hKeyParent, const char* keyName, REGSAM samDesired)
{
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyEx(hKeyParent, keyName, 0, samDesired, &key);
    if (rc == ERROR_SUCCESS)
        Attach(key);
    return rc;
}

LONG CRegKey::Close() noexcept
{
    if (!m_hKey)
        return ERROR_SUCCESS;
    // Detach empties m_hKey before the close, so the handle is forgotten even when closing fails,
    // and a second Close returns ERROR_SUCCESS.
    return RegCloseKey(Detach());
}

LONG CRegKey::QueryValue(const char* valueName, DWORD& type, std::vector<BYTE>& data) const
{
    // The first query asks for the size alone, the second fetches the data. They are two separate
    // calls, so the value can change in between and the size is asked for again.
    for (;;) {
        DWORD size = 0;
        LONG rc = RegQueryValueEx(m_hKey, valueName, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        data.resize(size);
        rc = RegQueryValueEx(m_hKey, valueName, nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA)
            continue;  // another process made it longer in between
        if (rc != ERROR_SUCCESS)
            return rc;
        // The value may also have become shorter, so the vector is cut to the bytes really
        // delivered.
        data.resize(size);
        // Text loses its closing NUL: "abc" is stored by SetStringValue as 4 bytes and comes back
        // as 3.
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data.empty())
            data.pop_back();
        return ERROR_SUCCESS;
    }
}

// REG_SZ accepts REG_EXPAND_SZ as well, whose variables are left unexpanded; other types must
// match exactly. The type is compared after the read, so data is already overwritten when a
// mismatch returns ERROR_INVALID_PARAMETER.
LONG CRegKey::queryTyped(const char* valueName, DWORD wantedType, std::vector<BYTE>& data) const
{
    DWORD type = 0;
    const LONG rc = QueryValue(valueName, type, data);
    if (rc != ERROR_SUCCESS)
        return rc;
    const bool textWanted = wantedType == REG_SZ;
    const bool ok = textWanted ? (type == REG_SZ || type == REG_EXPAND_SZ) : type == wantedType;
    return ok ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

LONG CRegKey::QueryStringValue(const char* valueName, std::string& value) const
{
    std::vector<BYTE> data;
    const LONG rc = queryTyped(valueName, REG_SZ, data);
    if (rc == ERROR_SUCCESS)
        value.assign(data.begin(), data.end());
    return rc;
}

LONG CRegKey::SetStringValue(const char* valueName, const std::string& value, DWORD type)
{
    // The size counts the NUL that c_str() supplies, which QueryValue takes off again.
    return RegSetValueEx(m_hKey, valueName, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
}

LONG CRegKey::QueryDWORDValue(const char* valueName, DWORD& value) const
{
    std::vector<BYTE> data;
    const LONG rc = queryTyped(valueName, REG_DWORD, data);
    if (rc == ERROR_SUCCESS)
        std::memcpy(&value, data.data(), sizeof value);
    return rc;
}

LONG CRegKey::SetDWORDValue(const char* valueName, DWORD value)
{
    return RegSetValueEx(m_hKey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CRegKey::QueryQWORDValue(const char* valueName, ULONGLONG& value) const
{
    std::vector<BYTE> data;
    const LONG rc = queryTyped(valueName, REG_QWORD, data);
    if (rc == ERROR_SUCCESS)
        std::memcpy(&value, data.data(), sizeof value);
    return rc;
}

LONG CRegKey::SetQWORDValue(const char* valueName, ULONGLONG value)
{
    return RegSetValueEx(m_hKey, valueName, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CRegKey::QueryBinaryValue(const char* valueName, std::vector<BYTE>& value) const
{
    // Reads straight into the caller's vector, so unlike QueryStringValue it can change value even
    // when it fails.
    return queryTyped(valueName, REG_BINARY, value);
}

LONG CRegKey::SetBinaryValue(const char* valueName, const void* data, DWORD size)
{
    return RegSetValueEx(m_hKey, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
}

// Writes the value in the subkey keyName, made when missing, and leaves the key held here as it
// is. If the write fails after Create, the subkey stays.
LONG CRegKey::SetKeyValue(const char* keyName, const std::string& value, const char* valueName)
{
    CRegKey key;
    const LONG rc = key.Create(m_hKey, keyName);
    return rc == ERROR_SUCCESS ? key.SetStringValue(valueName, value) : rc;
}

LONG CRegKey::DeleteValue(const char* valueName)
{
    return RegDeleteValue(m_hKey, valueName);
}

LONG CRegKey::DeleteSubKey(const char* subKeyName)
{
    return RegDeleteKey(m_hKey, subKeyName);
}

// Removes the subkey together with everything below it, where DeleteSubKey asks for the one key.
LONG CRegKey::RecurseDeleteKey(const char* subKeyName)
{
    return RegDeleteTree(m_hKey, subKeyName);
}

LONG CRegKey::EnumKey(DWORD index, std::string& name) const
{
    std::vector<char> buf(256);
    for (;;) {
        // cch goes in as the buffer's size and comes out as the name's length without its NUL, so
        // it is set anew on each round.
        DWORD cch = static_cast<DWORD>(buf.size());
        const LONG rc = RegEnumKeyEx(m_hKey, index, buf.data(), &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            buf.resize(cch);
            continue;
        }
        if (rc == ERROR_SUCCESS)
            name.assign(buf.data(), cch);
        return rc;
    }
}

// Walks the values as EnumKey walks the subkeys: callers count index up from 0 until the code is
// no longer ERROR_SUCCESS. The data is not fetched, and type may be null.
LONG CRegKey::EnumValue(DWORD index, std::string& name, DWORD* type) const
{
    std::vector<char> buf(256);
    for (;;) {
        DWORD cch = static_cast<DWORD>(buf.size());
        const LONG rc = RegEnumValue(m_hKey, index, buf.data(), &cch, nullptr, type, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            buf.resize(cch);
            continue;
        }
        if (rc == ERROR_SUCCESS)
            name.assign(buf.data(), cch);
        return rc;
    }
}
