#pragma once
// The registry as the Win32 API offers it: keys and typed values under three roots, reached
// through HKEY handles, every call answering a system error code (ERROR_SUCCESS on success).
//
// Texts are byte strings (std::string / const char*). Key and value names compare without
// regard to ASCII case and keep the spelling they were created with. Each root lives in one text
// file in the folder named by QVX_REGISTRY_DIR (default $XDG_CONFIG_HOME/quivex, else
// ~/.config/quivex; never a shared folder: without a home there is no registry); every call
// reads the file afresh, so several processes share one registry. Files and folders another
// user owns or others may write are refused.
// A damaged file answers ERROR_REGISTRY_CORRUPT and is never rewritten; RegLastErrorText() then
// tells what is wrong and where.

#include "platform/registry/RegistryKeyNode.h"
#include "platform/registry/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights and options: accepted for the callers' sake; the files carry no permissions.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Dispositions answered by RegCreateKeyEx.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key. lpSubKey null or empty opens hKey itself again.
LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult);

// Opens a key, creating it and any missing parents. lpClass and lpSecurityAttributes are ignored.
// A key more than 512 levels below its root is refused with ERROR_BADKEY.
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass, DWORD dwOptions, REGSAM samDesired,
                    const void* lpSecurityAttributes, PHKEY phkResult, DWORD* lpdwDisposition);
LONG RegCreateKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult);

LONG RegCloseKey(HKEY hKey);

// Reads a value (null or empty name = the key's default value). With lpData null only the size
// is answered; a buffer too small answers ERROR_MORE_DATA with the size needed. REG_SZ and
// REG_EXPAND_SZ data come back with one terminating NUL, counted in the size.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData);

// Writes a value. For REG_SZ and REG_EXPAND_SZ one trailing NUL of the data is not stored;
// REG_DWORD needs 4 bytes and REG_QWORD 8. A root's file holds at most 64 MiB: a change that
// would make it larger is refused with ERROR_NOT_ENOUGH_QUOTA (a larger file is damaged).
LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);

LONG RegDeleteValue(HKEY hKey, const char* lpValueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise), as on Windows.
LONG RegDeleteKey(HKEY hKey, const char* lpSubKey);

// Deletes a key with everything under it. lpSubKey null deletes the values and subkeys of hKey
// and keeps hKey itself.
LONG RegDeleteTree(HKEY hKey, const char* lpSubKey);

// Subkeys enumerate in name order (ignoring case), values in the order they were created.
// lpcchName holds the buffer size in characters and receives the name length without the NUL.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved, char* lpClass,
                  DWORD* lpcchClass, void* lpftLastWriteTime);
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD* lpReserved, DWORD* lpType,
                  BYTE* lpData, DWORD* lpcbData);

// Counts and longest lengths of a key's subkeys and values; pass null for what is not wanted.
LONG RegQueryInfoKey(HKEY hKey, char* lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                     DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues, DWORD* lpcbMaxValueNameLen,
                     DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor, void* lpftLastWriteTime);

// Every change is on disk when its call returns; kept for callers that flush.
LONG RegFlushKey(HKEY hKey);

// What went wrong in the calling thread's most recent failed registry call, as a sentence
// (for example which file is damaged and on which line). Empty after a successful call.
std::string RegLastErrorText();

// A short English text for a registry result code.
std::string RegErrorText(LONG code);

namespace qvx::registry {
// The folder that holds the registry files (QVX_REGISTRY_DIR, else the default above).
std::string registryFolder();

// The parts of a backslash-separated key name (empty parts skipped), as the calls above read it.
KeyPath SplitKeyPath(std::string_view subKey);

// Changes several keys of one predefined root together: the change runs on the root's whole tree
// under the root's lock, and the file is rewritten once, only when the change answers
// ERROR_SUCCESS and sets `changed`. Whatever fails (the change itself, reading or writing the
// file), the registry stays as it was; RegLastErrorText tells why.
using RootChange = std::function<LONG(RegistryKeyNode& tree, bool& changed)>;
LONG ModifyRoot(HKEY root, const RootChange& change);
}  // namespace qvx::registry
