/*
 * Looks the value up anew at each call, under a key built from the version given at construction;
 * a failure at any step gives an empty string.
 */
#include "server/link/RegistryLinkSettings.h"

#include <algorithm>
#include <vector>

#include "platform/registry/Registry.h"

namespace {

// In bytes; a longer value makes the query fail and so reads as empty.
constexpr DWORD kValueCapacity = 32767;

}  // namespace

CRegistryLinkSettings::CRegistryLinkSettings(std::string programVersion) : programVersion_(std::move(programVersion)) {}

std::string CRegistryLinkSettings::KeyName(const std::string& programVersion)
{
    // Up to (not including) the second dot: "7.3" of "7.3.2.0".
    const std::size_t first = programVersion.find('.');
    // Without a first dot npos is passed on, as npos + 1 would restart the search at 0; substr
    // then keeps the whole text.
    const std::size_t second = first == std::string::npos ? first : programVersion.find('.', first + 1);
    return "SOFTWARE\\Quivex\\Kavelin\\" + programVersion.substr(0, second);
}

std::string CRegistryLinkSettings::GetAppPath() const
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, KeyName(programVersion_).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::vector<BYTE> buffer(kValueCapacity, 0);
    DWORD size = kValueCapacity;
    DWORD type = REG_NONE;
    const LONG code = RegQueryValueEx(key, "App Path", nullptr, &type, buffer.data(), &size);
    // Closed before the result is judged, so no return path leaks the key.
    RegCloseKey(key);
    if (code != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // Up to the first NUL, within what was read.
    std::string text(reinterpret_cast<const char*>(buffer.data()), std::min<DWORD>(size, kValueCapacity));
    return text.substr(0, text.find('\0'));
}
