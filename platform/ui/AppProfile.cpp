/*
 * Reads and writes per-user settings as registry values, one key per section below a path fixed at
 * construction. Each call opens its own key, so no handle is kept between calls. Reads ask for
 * read access only and fall back to the caller's default, or to FALSE for binary data, on any
 * failure; storing a value creates a missing section first.
 */
#include "platform/ui/AppProfile.h"

#include "platform/registry/RegKey.h"

CAppProfile::CAppProfile(std::string company, std::string application)
    : m_keyPath("Software\\" + company + "\\" + application)
{
}

std::string CAppProfile::SectionPath(const char* section) const
{
    return m_keyPath + "\\" + (section ? section : "");
}

UINT CAppProfile::GetProfileInt(const char* section, const char* entry, int nDefault) const
{
    CRegKey key;
    DWORD value = 0;
    // The null test comes first, so a missing entry name never touches the registry.
    if (!entry || key.Open(HKEY_CURRENT_USER, SectionPath(section).c_str(), KEY_READ) != ERROR_SUCCESS ||
        key.QueryDWORDValue(entry, value) != ERROR_SUCCESS) {
        return static_cast<UINT>(nDefault);
    }
    return value;
}

BOOL CAppProfile::WriteProfileInt(const char* section, const char* entry, int nValue)
{
    CRegKey key;
    if (!entry || key.Create(HKEY_CURRENT_USER, SectionPath(section).c_str()) != ERROR_SUCCESS)
        return FALSE;
    // A negative number is stored as its 32-bit pattern: -1 becomes 0xFFFFFFFF, and GetProfileInt
    // returns it as 4294967295.
    return key.SetDWORDValue(entry, static_cast<DWORD>(nValue)) == ERROR_SUCCESS;
}

std::string CAppProfile::GetProfileString(const char* section, const char* entry, const char* lpszDefault) const
{
    CRegKey key;
    std::string value;
    if (!entry || key.Open(HKEY_CURRENT_USER, SectionPath(section).c_str(), KEY_READ) != ERROR_SUCCESS ||
        key.QueryStringValue(entry, value) != ERROR_SUCCESS) {
        return lpszDefault ? lpszDefault : "";
    }
    return value;
}

BOOL CAppProfile::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!entry) {
        CRegKey app;
        if (app.Open(HKEY_CURRENT_USER, m_keyPath.c_str()) != ERROR_SUCCESS)
            return FALSE;
        return app.RecurseDeleteKey(section) == ERROR_SUCCESS;
    }
    CRegKey key;
    if (!value) {
        // Open rather than Create, so deleting an entry from an absent section fails without
        // making that section.
        if (key.Open(HKEY_CURRENT_USER, SectionPath(section).c_str()) != ERROR_SUCCESS)
            return FALSE;
        return key.DeleteValue(entry) == ERROR_SUCCESS;
    }
    if (key.Create(HKEY_CURRENT_USER, SectionPath(section).c_str()) != ERROR_SUCCESS)
        return FALSE;
    return key.SetStringValue(entry, value) == ERROR_SUCCESS;
}

BOOL CAppProfile::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const
{
    CRegKey key;
    // Read into a local first, so the caller's data stays unchanged on failure.
    std::vector<BYTE> value;
    if (!entry || key.Open(HKEY_CURRENT_USER, SectionPath(section).c_str(), KEY_READ) != ERROR_SUCCESS ||
        key.QueryBinaryValue(entry, value) != ERROR_SUCCESS) {
        return FALSE;
    }
    data = std::move(value);
    return TRUE;
}

BOOL CAppProfile::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT nBytes)
{
    CRegKey key;
    // Null data is accepted only with a length of zero.
    if (!entry || (!data && nBytes != 0) ||
        key.Create(HKEY_CURRENT_USER, SectionPath(section).c_str()) != ERROR_SUCCESS) {
        return FALSE;
    }
    return key.SetBinaryValue(entry, data, nBytes) == ERROR_SUCCESS;
}
