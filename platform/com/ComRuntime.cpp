/*
 * Resolves ProgIDs and class ids through HKEY_CLASSES_ROOT and creates objects from the servers
 * registered there. CoCreateInstance gets a class factory from CoGetClassObject, which reads the
 * server's path and passes it to the in-process cache or to a local server activator. The lookups
 * go through readDefault, whose three answers keep a missing registration apart from an unreadable
 * registry. The activator is shared by all threads under g_activatorMutex; the initialisation
 * count is per thread and is not consulted by lookup or creation.
 */
#include "platform/com/ComRuntime.h"

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/InprocServerCache.h"
#include "platform/com/LocalServerActivation.h"
#include "platform/com/TextConversion.h"
#include "platform/com/Unknown.h"
#include "platform/registry/RegKey.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

thread_local int t_initCount = 0;

std::mutex g_activatorMutex;
LocalServerActivator g_activator;

// Leaves the reason of a failed creation for the caller (GetErrorInfo / _com_error).
HRESULT failWith(HRESULT hr, const std::string& why)
{
    return qvx::com::ReportError(u"COM", IID_IClassFactory, qvx::com::utf8ToUtf16(why), hr);
}

// One default value of HKEY_CLASSES_ROOT\<path>. A key or value that is not there is Missing;
// a registry that cannot be read (a damaged or unreadable file) is Failed, with the registry's
// own account (which file, which line) in `why`, so that it is never taken for "not registered".
enum class Lookup { Found, Missing, Failed };

Lookup readDefault(const std::string& path, std::string& value, std::string& why)
{
    CRegKey key;
    LONG rc = key.Open(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ);
    // rc carries the error of either the open or the read, so the one switch below classifies
    // both.
    if (rc == ERROR_SUCCESS)
        rc = key.QueryStringValue(nullptr, value);
    switch (rc) {
    case ERROR_SUCCESS:
        return Lookup::Found;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_KEY_DELETED:        // removed by another process in between
    case ERROR_INVALID_PARAMETER:  // a value that is not a text names nothing
        return Lookup::Missing;
    default:
        why = RegLastErrorText();  // before the key's close clears it
        if (why.empty())
            why = RegErrorText(rc);
        return Lookup::Failed;
    }
}

// The failure of a registry that cannot be read, distinct from "not registered".
HRESULT registryUnreadable(const std::string& what, const std::string& why)
{
    return failWith(REGDB_E_READREGDB, "cannot read " + what + " from the registry: " + why);
}

}  // namespace

HRESULT CoInitialize(void* pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD)
{
    // The count before the increment decides: the first call sees 0 and answers S_OK, the second
    // sees 1 and answers S_FALSE. Both are counted, so both need a CoUninitialize.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call is ignored. At -1 the next first CoInitialize would answer S_FALSE instead of
    // S_OK.
    if (t_initCount > 0)
        --t_initCount;
}

void* CoTaskMemAlloc(std::size_t cb)
{
    // malloc(0) may answer null; asking for at least one byte keeps null as the sign of exhausted
    // memory.
    return std::malloc(cb ? cb : 1);
}
void* CoTaskMemRealloc(void* pv, std::size_t cb)
{
    // A size of 0 shrinks the block to one byte instead of possibly freeing it. On failure the
    // answer is null and the old block still belongs to the caller.
    return std::realloc(pv, cb ? cb : 1);
}
void CoTaskMemFree(void* pv)
{
    std::free(pv);
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    std::string progId = qvx::com::utf16ToUtf8(lpszProgID);
    if (progId.empty())
        return CO_E_CLASSSTRING;
    // progId moves along the CurVer chain, so the name the caller asked for is kept for error
    // messages.
    const std::string asked = progId;
    std::string why;
    // A version-independent ProgID names its current version; follow a few steps at most.
    for (int step = 0; step < 8; ++step) {
        // With App.Doc\CurVer = App.Doc.2 and a CLSID under App.Doc.2, the first step moves progId
        // to App.Doc.2; the second finds no CurVer there and stops. Two names that point at each
        // other end at the step limit.
        std::string current;
        const Lookup curVer = readDefault(progId + "\\CurVer", current, why);
        if (curVer == Lookup::Failed)
            return registryUnreadable("the ProgID " + asked, why);
        if (curVer == Lookup::Missing || current.empty() || current == progId)
            break;
        // The named version is followed only if it has a CLSID of its own; otherwise a stale
        // CurVer would hide the CLSID of the current ProgID.
        std::string clsid;
        const Lookup target = readDefault(current + "\\CLSID", clsid, why);
        if (target == Lookup::Failed)
            return registryUnreadable("the ProgID " + asked, why);
        if (target == Lookup::Missing)
            break;
        progId = current;
    }
    std::string text;
    const Lookup found = readDefault(progId + "\\CLSID", text, why);
    if (found == Lookup::Failed)
        return registryUnreadable("the ProgID " + asked, why);
    if (found == Lookup::Missing)
        return CO_E_CLASSSTRING;
    const auto clsid = qvx::com::parseGuid(text);
    // Text that does not parse as a GUID is answered like an unknown ProgID, and *lpclsid is left
    // unwritten.
    if (!clsid)
        return CO_E_CLASSSTRING;
    *lpclsid = *clsid;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    const std::string classKey = "CLSID\\" + qvx::com::guidToString(clsid);
    std::string progId, why;
    const Lookup found = readDefault(classKey + "\\ProgID", progId, why);
    if (found == Lookup::Failed)
        return registryUnreadable("the ProgID of " + classKey, why);
    if (found == Lookup::Missing)
        return REGDB_E_CLASSNOTREG;
    const std::u16string text = qvx::com::utf8ToUtf16(progId);
    // The size counts the terminator: a ProgID of 3 UTF-16 units takes (3 + 1) * 2 = 8 bytes. The
    // caller frees it with CoTaskMemFree.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return E_OUTOFMEMORY;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = out;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    const std::string classKey = "CLSID\\" + qvx::com::guidToString(rclsid);
    std::string path, why;
    // The in-process server goes first when both contexts are allowed. Once its path is found its
    // result is final: a failed load does not fall through to the local server.
    if (dwClsContext & CLSCTX_INPROC_SERVER) {
        const Lookup found = readDefault(classKey + "\\InprocServer32", path, why);
        if (found == Lookup::Failed)
            return registryUnreadable("the server of " + classKey, why);
        if (found == Lookup::Found && !path.empty()) {
            std::string detail;
            const HRESULT hr = qvx::com::InprocServerCache::instance().getClassObject(path, rclsid, riid, ppv, detail);
            // Error information is set only when the cache gave a detail; otherwise its HRESULT
            // passes through unchanged.
            return detail.empty() ? hr : failWith(hr, detail);
        }
    }
    if (dwClsContext & CLSCTX_LOCAL_SERVER) {
        const Lookup found = readDefault(classKey + "\\LocalServer32", path, why);
        if (found == Lookup::Failed)
            return registryUnreadable("the server of " + classKey, why);
        if (found == Lookup::Found && !path.empty()) {
            LocalServerActivator activator;
            {
                // The activator is copied under the lock and called after it is released, so a
                // slow server start blocks no other thread here, and the activator may itself call
                // CoSetLocalServerActivator.
                std::lock_guard lock(g_activatorMutex);
                activator = g_activator;
            }
            // Without an activator of the caller's, the Unix socket transport (LocalServer.h).
            if (!activator)
                return qvx::com::ActivateLocalServer(rclsid, path, riid, ppv);
            return activator(rclsid, path, riid, ppv);
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object must ask for IUnknown, because it needs the inner object's own
    // IUnknown to control its lifetime.
    if (pUnkOuter && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory reference was needed only for this creation, so it is dropped whether
    // CreateInstance succeeded or not.
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    qvx::com::InprocServerCache::instance().freeUnused();
}

HRESULT OleRun(IUnknown* pUnknown)
{
    return pUnknown ? S_OK : E_INVALIDARG;
}

void CoSetLocalServerActivator(LocalServerActivator activator)
{
    std::lock_guard lock(g_activatorMutex);
    // Installing an empty function brings back the default transport, since CoGetClassObject tests
    // for one.
    g_activator = std::move(activator);
}
