#pragma once
// The application profile: per-user settings in sections under
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>, kept in the
// registry layer. Integers are REG_DWORD values, texts REG_SZ (Windows-1252),
// binary entries REG_BINARY. A value of another type reads as missing.

#include <string>
#include <vector>

#include "platform/ui/UiDefs.h"

class CAppProfile {
public:
    CAppProfile(std::string company, std::string application);

    // "Software\<company>\<application>".
    const std::string& GetKeyPath() const { return m_keyPath; }

    UINT GetProfileInt(const char* section, const char* entry, int nDefault) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int nValue);
    std::string GetProfileString(const char* section, const char* entry, const char* lpszDefault = nullptr) const;
    // A null entry deletes the whole section; a null value deletes the entry.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const;
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT nBytes);

private:
    std::string SectionPath(const char* section) const;
    std::string m_keyPath;
};
