/*
 * Carries out registry calls on a tree that is loaded from the root's store for the call and
 * dropped afterwards. A handle holds just a root index and a path, so a call resolves it first,
 * then goes through readKey to look at the key or through changeKey to alter it under the root's
 * lock. The lambdas given to those two do the call's own work on the node found. Results pass
 * through finish, which keeps the thread's error text in step with the code returned. Since no
 * handle points into a tree, a handle can outlive the key it names.
 */
#include "platform/registry/Registry.h"

#include "platform/files/UserFolders.h"

#include "platform/registry/RegistryStore.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

using qvx::registry::KeyPath;
using qvx::registry::RegistryKeyNode;
using qvx::registry::RegistryStore;
using qvx::registry::RegistryValue;

// An open key: its root and the path below it, as the caller spelled it.
struct HKEY__ {
    // Index into kRootNames, from 0 to 2.
    int root;
    KeyPath path;
};

namespace {

// The order must match the predefined handles: predefinedRoot subtracts 0x80000000, so
// HKEY_CURRENT_USER (0x80000001) becomes index 1.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Kept per thread, so a failure in one thread does not replace the text another thread is about to
// read.
thread_local std::string t_lastError;

// Records the outcome and hands rc back, so callers can return it directly. A failure without
// detail gets the general text for its code. Calling it a second time with the bare code would
// overwrite a detailed text with the general one.
LONG finish(LONG rc, const std::string& detail = {})
{
    if (rc == ERROR_SUCCESS)
        t_lastError.clear();
    else
        t_lastError = detail.empty() ? RegErrorText(rc) : detail;
    return rc;
}

int predefinedRoot(HKEY h)
{
    const auto v = reinterpret_cast<std::uintptr_t>(h);
    return (v >= 0x80000000u && v <= 0x80000002u) ? static_cast<int>(v - 0x80000000u) : -1;
}

// The values Windows reserves for predefined keys (HKEY_USERS, HKEY_CURRENT_CONFIG, ...); only
// the three above exist here, and the others are no pointers to follow.
bool reservedRoot(HKEY h)
{
    const auto v = reinterpret_cast<std::uintptr_t>(h);
    return v >= 0x80000000u && v <= 0x800000FFu;
}

// The root and path an HKEY names; false for a null handle or a predefined key that does not
// exist here.
bool resolve(HKEY h, int& root, KeyPath& path)
{
    if (!h)
        return false;
    const int predefined = predefinedRoot(h);
    // Must come before the handle is dereferenced below: a value such as 0x80000003 is neither a
    // known root nor the address of an HKEY__.
    if (predefined < 0 && reservedRoot(h))
        return false;
    if (predefined >= 0) {
        root = predefined;
        path.clear();
    } else {
        root = h->root;
        path = h->path;
    }
    return true;
}

// Appends the parts of a backslash-separated subkey name; empty parts are skipped.
void appendSubKey(KeyPath& path, const char* subKey)
{
    if (!subKey)
        return;
    KeyPath parts = qvx::registry::SplitKeyPath(subKey);
    path.insert(path.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
}

// root must be a valid index into kRootNames; resolve and the check in ModifyRoot see to that.
RegistryStore storeFor(int root)
{
    return RegistryStore(qvx::registry::registryFolder(), kRootNames[root]);
}

// Loads the root and finds the key; missing key answers `missing`.
LONG loadKey(int root, const KeyPath& path, RegistryKeyNode& tree, const RegistryKeyNode*& node, std::string& detail,
             LONG missing)
{
    const LONG rc = storeFor(root).load(tree, detail);
    if (rc != ERROR_SUCCESS)
        return rc;
    // node points into tree, so the caller has to keep tree alive for as long as it uses node.
    node = tree.descend(path);
    return node ? ERROR_SUCCESS : missing;
}

// Reads the key of h and hands it to use; the key having vanished answers ERROR_KEY_DELETED.
template <typename Use>
LONG readKey(HKEY h, Use&& use)
{
    int root = 0;
    KeyPath path;
    if (!resolve(h, root, path))
        return finish(ERROR_INVALID_HANDLE);
    RegistryKeyNode tree;
    const RegistryKeyNode* node = nullptr;
    std::string detail;
    // The handle was given out while the key existed, so a key not found now has been deleted
    // since, perhaps by another process. RegOpenKeyEx passes ERROR_FILE_NOT_FOUND for the same
    // miss.
    const LONG rc = loadKey(root, path, tree, node, detail, ERROR_KEY_DELETED);
    if (rc != ERROR_SUCCESS)
        return finish(rc, detail);
    return finish(use(*node));
}

// Changes the key of h (and what lies below it) under the root's lock.
template <typename Change>
LONG changeKey(HKEY h, Change&& change)
{
    int root = 0;
    KeyPath path;
    if (!resolve(h, root, path))
        return finish(ERROR_INVALID_HANDLE);
    std::string detail;
    const LONG rc = storeFor(root).modify(
        [&](RegistryKeyNode& tree, bool& changed) -> LONG {
            // The path is looked up inside the callback, on the tree as it stands under the lock.
            // A node found earlier would belong to another tree.
            RegistryKeyNode* node = tree.descend(path);
            if (!node)
                return ERROR_KEY_DELETED;
            return change(*node, changed);
        },
        detail);
    return finish(rc, detail);
}

// REG_MULTI_SZ does not count as text here, so its bytes are stored and returned exactly as given,
// with no NUL taken off or added.
bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// The bytes a caller receives for a value: texts gain their terminating NUL.
std::size_t deliveredSize(const RegistryValue& v)
{
    return v.data.size() + (isText(v.type) ? 1 : 0);
}

// Hands a value out under the size protocol of RegQueryValueEx. For the REG_SZ "abc", 3 bytes are
// stored and 4 delivered: a null lpData answers 4, a buffer of 3 answers ERROR_MORE_DATA and 4,
// and a buffer of 4 receives the text with its NUL. The type is filled in even when the buffer is
// too small.
LONG copyValueOut(const RegistryValue& v, DWORD* lpType, BYTE* lpData, DWORD* lpcbData)
{
    if (lpType)
        *lpType = v.type;
    const std::size_t size = deliveredSize(v);
    // A buffer of unknown size cannot be filled; with both pointers null the caller just asks for
    // the type or whether the value exists.
    if (!lpcbData)
        return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = static_cast<DWORD>(size);
        return ERROR_SUCCESS;
    }
    if (*lpcbData < size) {
        *lpcbData = static_cast<DWORD>(size);
        return ERROR_MORE_DATA;
    }
    if (!v.data.empty())
        std::memcpy(lpData, v.data.data(), v.data.size());
    if (isText(v.type))
        lpData[v.data.size()] = 0;
    *lpcbData = static_cast<DWORD>(size);
    return ERROR_SUCCESS;
}

// The size means different things on the way out: for "abc" a buffer of 3 answers ERROR_MORE_DATA
// with 4, which includes the NUL, while a buffer of 4 succeeds and answers 3, which does not.
LONG copyNameOut(const std::string& name, char* buffer, DWORD* lpcch)
{
    if (!buffer || !lpcch)
        return ERROR_INVALID_PARAMETER;
    if (*lpcch <= name.size()) {
        *lpcch = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *lpcch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The caller owns the new handle and releases it with RegCloseKey.
HKEY newHandle(int root, KeyPath path)
{
    return new HKEY__{root, std::move(path)};
}

}  // namespace

namespace qvx::registry {
std::string registryFolder()
{
    if (const char* dir = std::getenv("QVX_REGISTRY_DIR"); dir && *dir)
        return dir;
    // A relative XDG_CONFIG_HOME is passed over, because it would make the folder depend on the
    // current directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/quivex";
    // Never a folder other users share: without a home there is no registry.
    const std::string home = qvx::files::HomeFolder();
    return home.empty() ? std::string() : home + "/.config/quivex";
}

KeyPath SplitKeyPath(std::string_view subKey)
{
    KeyPath path;
    std::string part;
    for (const char ch : subKey) {
        if (ch == '\\') {
            if (!part.empty())
                path.push_back(std::move(part));
            // A moved-from string has no specified content, so it is emptied before the next part
            // is collected.
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty())
        path.push_back(std::move(part));
    return path;
}

// Takes predefined handles alone; a handle from RegOpenKeyEx is refused even if it names the top
// of a root, since predefinedRoot knows it by its value and not by its path.
LONG ModifyRoot(HKEY root, const RootChange& change)
{
    const int index = predefinedRoot(root);
    if (index < 0)
        return finish(ERROR_INVALID_HANDLE);
    std::string detail;
    const LONG rc = storeFor(index).modify(change, detail);
    return finish(rc, detail);
}

}  // namespace qvx::registry

// Loads the root just to prove that the key exists, then keeps the path and drops the tree. The
// result is set to null first, so a failed open leaves no stale handle behind.
LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
    if (!phkResult)
        return finish(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    int root = 0;
    KeyPath path;
    if (!resolve(hKey, root, path))
        return finish(ERROR_INVALID_HANDLE);
    appendSubKey(path, lpSubKey);
    RegistryKeyNode tree;
    const RegistryKeyNode* node = nullptr;
    std::string detail;
    const LONG rc = loadKey(root, path, tree, node, detail, ERROR_FILE_NOT_FOUND);
    if (rc != ERROR_SUCCESS)
        return finish(rc, detail);
    *phkResult = newHandle(root, std::move(path));
    return finish(ERROR_SUCCESS);
}

LONG RegOpenKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM, const void*, PHKEY phkResult,
                    DWORD* lpdwDisposition)
{
    if (!phkResult)
        return finish(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    int root = 0;
    KeyPath base;
    if (!resolve(hKey, root, base))
        return finish(ERROR_INVALID_HANDLE);
    KeyPath sub;
    appendSubKey(sub, lpSubKey);
    // Counts from the root, not from hKey: a base 510 levels deep may gain 2 more, but 3 would
    // make 513 and are refused before the tree is touched.
    if (base.size() + sub.size() > qvx::registry::kMaxKeyDepth)
        return finish(ERROR_BADKEY,
                      "the key path has more than " + std::to_string(qvx::registry::kMaxKeyDepth) + " levels");
    bool created = false;
    const LONG rc = changeKey(hKey, [&](RegistryKeyNode& node, bool& changed) -> LONG {
        node.obtainPath(sub, &created);
        // A new key anywhere along sub makes the last one new too, so created covers missing
        // parents and an existing path causes no rewrite.
        changed = created;
        return ERROR_SUCCESS;
    });
    // changeKey has already been through finish; returning rc as it is keeps the detailed error
    // text.
    if (rc != ERROR_SUCCESS)
        return rc;
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    base.insert(base.end(), sub.begin(), sub.end());
    *phkResult = newHandle(root, std::move(base));
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, phkResult,
                          nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    if (!hKey)
        return finish(ERROR_INVALID_HANDLE);
    // Predefined handles were never allocated, so closing one succeeds and does nothing. An opened
    // handle is freed here, and copies of it dangle from then on.
    if (!reservedRoot(hKey))
        delete hKey;
    return finish(ERROR_SUCCESS);
}

// A null name reads the default value, which is stored under the empty name. name merely views the
// caller's string, which is enough because the lambda runs before this call returns.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, BYTE* lpData, DWORD* lpcbData)
{
    const std::string_view name = lpValueName ? lpValueName : "";
    return readKey(hKey, [&](const RegistryKeyNode& node) -> LONG {
        const RegistryValue* v = node.findValue(name);
        return v ? copyValueOut(*v, lpType, lpData, lpcbData) : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData)
        return finish(ERROR_INVALID_PARAMETER);
    // Checked on writing, so a number that these calls store has the width its readers expect.
    if ((dwType == REG_DWORD && cbData != 4) || (dwType == REG_QWORD && cbData != 8))
        return finish(ERROR_INVALID_PARAMETER);
    // Refuses a hopeless size before the bytes are copied; whether the whole file still fits is a
    // separate matter from this one value.
    if (cbData > RegistryStore::kMaxFileBytes)
        return finish(ERROR_NOT_ENOUGH_QUOTA,
                      "a value of " + std::to_string(cbData) + " bytes does not fit in a registry file");
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    // Takes off one NUL at most: "abc" sent with its NUL is stored as 3 bytes, and copyValueOut
    // adds the NUL again on reading. Sent without it, the same text is stored identically.
    if (isText(dwType) && !data.empty() && data.back() == '\0')
        data.pop_back();
    const std::string_view name = lpValueName ? lpValueName : "";
    return changeKey(hKey, [&](RegistryKeyNode& node, bool& changed) -> LONG {
        // Writing the same type and bytes again leaves changed false, so the call succeeds without
        // rewriting the file.
        changed = node.setValue(name, dwType, std::move(data));
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, const char* lpValueName)
{
    const std::string_view name = lpValueName ? lpValueName : "";
    return changeKey(hKey, [&](RegistryKeyNode& node, bool& changed) -> LONG {
        changed = node.removeValue(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

namespace {
// Removes the key at sub below node; withSubkeys false refuses a key that has subkeys.
LONG removeKey(RegistryKeyNode& node, const KeyPath& sub, bool withSubkeys, bool& changed)
{
    // sub must not be empty, or end() - 1 would step before its start; both callers deal with an
    // empty path first. The parent is needed because it owns the key being removed.
    KeyPath parentPath(sub.begin(), sub.end() - 1);
    RegistryKeyNode* parent = node.descend(parentPath);
    RegistryKeyNode* target = parent ? parent->findSubkey(sub.back()) : nullptr;
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    // Values do not stand in the way; they go with the key.
    if (!withSubkeys && !target->subkeys().empty())
        return ERROR_ACCESS_DENIED;
    changed = parent->removeSubkey(sub.back());
    return ERROR_SUCCESS;
}
}  // namespace

LONG RegDeleteKey(HKEY hKey, const char* lpSubKey)
{
    KeyPath sub;
    appendSubKey(sub, lpSubKey);
    if (sub.empty())
        return finish(ERROR_INVALID_PARAMETER);
    return changeKey(hKey, [&](RegistryKeyNode& node, bool& changed) { return removeKey(node, sub, false, changed); });
}

LONG RegDeleteTree(HKEY hKey, const char* lpSubKey)
{
    KeyPath sub;
    appendSubKey(sub, lpSubKey);
    return changeKey(hKey, [&](RegistryKeyNode& node, bool& changed) -> LONG {
        // An empty path means hKey itself, which stays while its content goes. Clearing a key that
        // is already empty succeeds and leaves changed false.
        if (sub.empty()) {
            changed = node.clear();
            return ERROR_SUCCESS;
        }
        return removeKey(node, sub, true, changed);
    });
}

// Each call loads the tree anew, so dwIndex refers to the subkeys as they are now. After deleting
// subkey 0 the former subkey 1 has index 0, so a loop that deletes as it goes must not advance.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD*, char*, DWORD* lpcchClass, void*)
{
    return readKey(hKey, [&](const RegistryKeyNode& node) -> LONG {
        if (dwIndex >= node.subkeys().size())
            return ERROR_NO_MORE_ITEMS;
        if (lpcchClass)
            *lpcchClass = 0;
        return copyNameOut(node.subkeys()[dwIndex]->name(), lpName, lpcchName);
    });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD*, DWORD* lpType,
                  BYTE* lpData, DWORD* lpcbData)
{
    return readKey(hKey, [&](const RegistryKeyNode& node) -> LONG {
        if (dwIndex >= node.values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue& v = node.values()[dwIndex];
        // The name goes first, and if it does not fit, the type and data outputs are left
        // untouched.
        const LONG rc = copyNameOut(v.name, lpValueName, lpcchValueName);
        if (rc != ERROR_SUCCESS)
            return rc;
        return copyValueOut(v, lpType, lpData, lpcbData);
    });
}

// Name lengths leave out the NUL, so a buffer for RegEnumKeyEx needs one character more than the
// maximum. The data maximum comes from deliveredSize and already counts it.
LONG RegQueryInfoKey(HKEY hKey, char*, DWORD* lpcchClass, DWORD*, DWORD* lpcSubKeys, DWORD* lpcbMaxSubKeyLen,
                     DWORD* lpcbMaxClassLen, DWORD* lpcValues, DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                     DWORD* lpcbSecurityDescriptor, void*)
{
    return readKey(hKey, [&](const RegistryKeyNode& node) -> LONG {
        std::size_t maxKey = 0, maxName = 0, maxData = 0;
        for (const auto& k : node.subkeys())
            maxKey = std::max(maxKey, k->name().size());
        for (const auto& v : node.values()) {
            maxName = std::max(maxName, v.name.size());
            maxData = std::max(maxData, deliveredSize(v));
        }
        auto put = [](DWORD* p, std::size_t v) {
            if (p)
                *p = static_cast<DWORD>(v);
        };
        put(lpcchClass, 0);
        put(lpcSubKeys, node.subkeys().size());
        put(lpcbMaxSubKeyLen, maxKey);
        put(lpcbMaxClassLen, 0);
        put(lpcValues, node.values().size());
        put(lpcbMaxValueNameLen, maxName);
        put(lpcbMaxValueLen, maxData);
        put(lpcbSecurityDescriptor, 0);
        return ERROR_SUCCESS;
    });
}

// Tests for null and nothing else; the handle is not resolved, so a deleted key goes unnoticed
// here.
LONG RegFlushKey(HKEY hKey)
{
    return finish(hKey ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

// Read it before the thread makes another registry call, since the next result replaces or clears
// the text.
std::string RegLastErrorText()
{
    return t_lastError;
}

// finish falls back on these texts when a failure brings no detail. Codes not listed are shown by
// number.
std::string RegErrorText(LONG code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The registry key or value does not exist.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The registry key handle is invalid.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_MORE_DATA:
        return "More data is available than the buffer holds.";
    case ERROR_NO_MORE_ITEMS:
        return "No more data is available.";
    case ERROR_BADKEY:
        return "The registry key name is invalid.";
    case ERROR_CANTOPEN:
        return "The registry file could not be opened.";
    case ERROR_CANTREAD:
        return "The registry file could not be read.";
    case ERROR_CANTWRITE:
        return "The registry file could not be written.";
    case ERROR_REGISTRY_CORRUPT:
        return "The registry file is damaged.";
    case ERROR_NOT_ENOUGH_QUOTA:
        return "The registry file would grow beyond its limit.";
    case ERROR_KEY_DELETED:
        return "The registry key has been deleted.";
    default:
        return "Registry error " + std::to_string(code) + ".";
    }
}
