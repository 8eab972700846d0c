/*
 * Turns server records into registry keys under HKEY_CLASSES_ROOT and takes them out again. Both
 * batch functions hand ModifyRoot a callback, which wraps the root node and the caller's changed
 * flag in a Keys object and walks the records. Registering passes each record through writeServer,
 * whose steps run in a fixed order and stop at the first code other than ERROR_SUCCESS;
 * unregistering goes through removeServer, which has no failure result. The single-record
 * functions are batches of one. modulePathOf stands apart and yields a path that a caller can pass
 * in as modulePath.
 */
#include "platform/com/Registration.h"

#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>
#include <utility>

namespace qvx::com {

namespace {

// The automation marshalers that dual interfaces and dispinterfaces name as proxy/stub class.
constexpr CLSID kProxyStubDual = GuidLiteral("{00020424-0000-0000-C000-000000000046}");
constexpr CLSID kProxyStubDispatch = GuidLiteral("{00020420-0000-0000-C000-000000000046}");

using NamedValues = std::initializer_list<std::pair<const char*, std::string>>;
using qvx::registry::KeyPath;
using qvx::registry::RegistryKeyNode;

// The keys of one registration or unregistration, changed in memory on the tree of
// HKEY_CLASSES_ROOT; the registry rewrites its file once, after every step has succeeded.
class Keys {
public:
    // Holds references to the node and the flag that ModifyRoot passes to the callback, so a Keys
    // object must not outlive that callback.
    Keys(RegistryKeyNode& root, bool& changed) : m_root(root), m_changed(changed) {}

    // Creates path, sets its default value when given and the named text values.
    LONG write(const std::string& path, const char* defaultValue, NamedValues values = {})
    {
        // The depth is checked before obtainPath runs, so a path that is too deep leaves no partly
        // created branch behind.
        const KeyPath parts = qvx::registry::SplitKeyPath(path);
        if (parts.size() > qvx::registry::kMaxKeyDepth)
            return ERROR_BADKEY;
        // The flag is only ever ORed into, never cleared: a later write that alters nothing cannot
        // hide an earlier change, whether from this record or a previous one.
        bool created = false;
        RegistryKeyNode& key = m_root.obtainPath(parts, &created);
        m_changed |= created;
        // A null default creates the key without touching its default value, which is how the
        // empty Programmable key is made. An empty name addresses the default value.
        if (defaultValue)
            m_changed |= key.setValue({}, REG_SZ, defaultValue);
        for (const auto& [name, value] : values)
            m_changed |= key.setValue(name, REG_SZ, value);
        return ERROR_SUCCESS;
    }

    // Removes path with everything below it; a key already gone is no failure.
    void remove(const std::string& path)
    {
        // Removal works on the parent, so the path is split into parent and last part:
        // "TypeLib\{id}\7.3" descends to "TypeLib\{id}" and drops "7.3" there. An empty path has
        // no last part and is ignored, which also keeps the root itself from being a target.
        KeyPath parts = qvx::registry::SplitKeyPath(path);
        if (parts.empty())
            return;
        const std::string last = std::move(parts.back());
        parts.pop_back();
        if (RegistryKeyNode* parent = m_root.descend(parts))
            m_changed |= parent->removeSubkey(last);
    }

    // Null when some part of the path does not exist. The node belongs to the tree, so look it up
    // again after a removal instead of keeping the pointer.
    const RegistryKeyNode* find(const std::string& path) const
    {
        return m_root.descend(qvx::registry::SplitKeyPath(path));
    }

private:
    RegistryKeyNode& m_root;
    bool& m_changed;
};

// The version subkey of a type library, in hexadecimal: major 7, minor 3 gives "7.3", while major
// 10, minor 1 gives "a.1". The longest text, "ffff.ffff", fits the buffer with its terminator.
// Writing and removing both use this function, so they name the same key.
std::string versionKey(const TypeLibRecord& lib)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x.%x", lib.majorVersion, lib.minorVersion);
    return buf;
}

// "/opt/qvx/server.so" gives "/opt/qvx"; a bare file name without a slash gives ".", the current
// folder.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Writes the CLSID branch. The optional subkeys come first and the server key last, so a failure
// in any of them returns before the module path is written.
LONG writeClassKey(Keys& keys, const ServerRecord& r, const std::string& modulePath)
{
    const std::string clsKey = "CLSID\\" + guidToString(r.clsid);
    LONG rc = r.appId ? keys.write(clsKey, r.description, {{"AppID", guidToString(*r.appId)}})
                      : keys.write(clsKey, r.description);
    if (rc == ERROR_SUCCESS && r.progId)
        rc = keys.write(clsKey + "\\ProgID", r.progId);
    if (rc == ERROR_SUCCESS && r.versionIndependentProgId)
        rc = keys.write(clsKey + "\\VersionIndependentProgID", r.versionIndependentProgId);
    if (rc == ERROR_SUCCESS && r.programmable)
        rc = keys.write(clsKey + "\\Programmable", nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A record describes either a program or a library. A local server returns here, so its
    // threadingModel, "Both" by default, is never written.
    if (r.localServer)
        return keys.write(clsKey + "\\LocalServer32", modulePath.c_str());
    if (r.threadingModel)
        return keys.write(clsKey + "\\InprocServer32", modulePath.c_str(), {{"ThreadingModel", r.threadingModel}});
    return keys.write(clsKey + "\\InprocServer32", modulePath.c_str());
}

// Writes the lookups from ProgID to CLSID. Either ProgID may be null and is then skipped; with
// both null the function succeeds without writing.
LONG writeProgIds(Keys& keys, const ServerRecord& r)
{
    const std::string clsid = guidToString(r.clsid);
    LONG rc = ERROR_SUCCESS;
    if (r.progId) {
        rc = keys.write(r.progId, r.description);
        if (rc == ERROR_SUCCESS)
            rc = keys.write(std::string(r.progId) + "\\CLSID", clsid.c_str());
    }
    if (rc == ERROR_SUCCESS && r.versionIndependentProgId) {
        const std::string key = r.versionIndependentProgId;
        rc = keys.write(key, r.description);
        if (rc == ERROR_SUCCESS)
            rc = keys.write(key + "\\CLSID", clsid.c_str());
        // CurVer points the version-independent name at the versioned one, so it needs both. A
        // record with currentVersion false still writes the name's description and CLSID, but
        // leaves CurVer alone.
        if (rc == ERROR_SUCCESS && r.progId && r.currentVersion)
            rc = keys.write(key + "\\CurVer", r.progId);
    }
    return rc;
}

// Writes the AppID key and, when a module name is given, a second key under that name which leads
// back to the same id. Without an appId the module name is ignored too.
LONG writeAppId(Keys& keys, const ServerRecord& r)
{
    if (!r.appId)
        return ERROR_SUCCESS;
    const std::string appId = guidToString(*r.appId);
    LONG rc = keys.write("AppID\\" + appId, r.appName);
    if (rc == ERROR_SUCCESS && r.appModuleName)
        rc = keys.write(std::string("AppID\\") + r.appModuleName, nullptr, {{"AppID", appId}});
    return rc;
}

// The library is registered as part of the server's own module: the linux64 entry holds the module
// path and HELPDIR its folder. The "0" between version and platform is the language id, meaning
// neutral.
LONG writeTypeLib(Keys& keys, const ServerRecord& r, const std::string& modulePath)
{
    if (!r.typeLib)
        return ERROR_SUCCESS;
    const TypeLibRecord& lib = *r.typeLib;
    const std::string key = "TypeLib\\" + guidToString(lib.libid) + "\\" + versionKey(lib);
    LONG rc = keys.write(key, lib.helpText);
    if (rc == ERROR_SUCCESS)
        rc = keys.write(key + "\\0\\linux64", modulePath.c_str());
    if (rc == ERROR_SUCCESS)
        rc = keys.write(key + "\\FLAGS", "0");
    if (rc == ERROR_SUCCESS)
        rc = keys.write(key + "\\HELPDIR", folderOf(modulePath).c_str());
    return rc;
}

// The same marshaler goes under both ProxyStubClsid and ProxyStubClsid32. The TypeLib link is
// written only when the record has a library; without one an interface still gets its name and
// marshaler.
LONG writeInterfaces(Keys& keys, const ServerRecord& r)
{
    for (const InterfaceRecord& itf : r.interfaces) {
        const std::string key = "Interface\\" + guidToString(itf.iid);
        const std::string proxy = guidToString(itf.dispatchOnly ? kProxyStubDispatch : kProxyStubDual);
        LONG rc = keys.write(key, itf.name);
        if (rc == ERROR_SUCCESS)
            rc = keys.write(key + "\\ProxyStubClsid", proxy.c_str());
        if (rc == ERROR_SUCCESS)
            rc = keys.write(key + "\\ProxyStubClsid32", proxy.c_str());
        if (rc == ERROR_SUCCESS && r.typeLib) {
            rc = keys.write(
                key + "\\TypeLib", guidToString(r.typeLib->libid).c_str(),
                {{"Version", std::to_string(r.typeLib->majorVersion) + "." + std::to_string(r.typeLib->minorVersion)}});
        }
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

// Runs the five writers in turn, each only after the one before it succeeded. Keys written before
// a failure remain in the in-memory tree, so the error must reach ModifyRoot for the change to be
// dropped as a whole.
LONG writeServer(Keys& keys, const ServerRecord& r, const std::string& modulePath)
{
    LONG rc = writeClassKey(keys, r, modulePath);
    if (rc == ERROR_SUCCESS)
        rc = writeProgIds(keys, r);
    if (rc == ERROR_SUCCESS)
        rc = writeAppId(keys, r);
    if (rc == ERROR_SUCCESS)
        rc = writeTypeLib(keys, r, modulePath);
    if (rc == ERROR_SUCCESS)
        rc = writeInterfaces(keys, r);
    return rc;
}

// Mirrors writeServer by removing whole branches, so subkeys such as ProgID or InprocServer32 need
// no calls of their own. Records that share an AppID or a library may name the same key twice; the
// second removal finds nothing and does no harm.
void removeServer(Keys& keys, const ServerRecord& r)
{
    keys.remove("CLSID\\" + guidToString(r.clsid));
    if (r.progId)
        keys.remove(r.progId);
    if (r.versionIndependentProgId)
        keys.remove(r.versionIndependentProgId);
    if (r.appId) {
        keys.remove("AppID\\" + guidToString(*r.appId));
        if (r.appModuleName)
            keys.remove(std::string("AppID\\") + r.appModuleName);
    }
    if (r.typeLib) {
        // The version goes first, because the check below looks at what is left: with 7.2 and 7.3
        // registered, removing 7.3 leaves a subkey and the library key stays.
        const std::string libKey = "TypeLib\\" + guidToString(r.typeLib->libid);
        keys.remove(libKey + "\\" + versionKey(*r.typeLib));
        // The library's key goes with its last version.
        const RegistryKeyNode* lib = keys.find(libKey);
        if (lib && lib->subkeys().empty())
            keys.remove(libKey);
    }
    for (const InterfaceRecord& itf : r.interfaces)
        keys.remove("Interface\\" + guidToString(itf.iid));
}

}  // namespace

HRESULT RegisterServers(std::span<const ServerRecord* const> records, const std::string& modulePath)
{
    const LONG rc = qvx::registry::ModifyRoot(HKEY_CLASSES_ROOT, [&](RegistryKeyNode& root, bool& changed) {
        Keys keys(root, changed);
        for (const ServerRecord* record : records) {
            // The first failing record ends the batch, and its code becomes the result of the
            // callback.
            const LONG step = writeServer(keys, *record, modulePath);
            if (step != ERROR_SUCCESS)
                return step;
        }
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

HRESULT UnregisterServers(std::span<const ServerRecord* const> records)
{
    const LONG rc = qvx::registry::ModifyRoot(HKEY_CLASSES_ROOT, [&](RegistryKeyNode& root, bool& changed) {
        Keys keys(root, changed);
        for (const ServerRecord* record : records)
            removeServer(keys, *record);
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

HRESULT RegisterServer(const ServerRecord& record, const std::string& modulePath)
{
    // The local array gives the span something to point at, and it lives until the batch call
    // returns.
    const ServerRecord* one[] = {&record};
    return RegisterServers(one, modulePath);
}

HRESULT UnregisterServer(const ServerRecord& record)
{
    const ServerRecord* one[] = {&record};
    return UnregisterServers(one);
}

// Empty when dladdr finds no module for the address. Otherwise the path is made absolute with
// symbolic links resolved; if realpath fails, the name from dladdr is returned as it is.
std::string modulePathOf(const void* addressInModule)
{
    Dl_info info{};
    if (::dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        path = resolved;
        // realpath allocates its result with malloc when given no buffer, so it is released with
        // free once copied.
        std::free(resolved);
    }
    return path;
}

}  // namespace qvx::com
