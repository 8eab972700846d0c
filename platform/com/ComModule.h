#pragma once
// One server module (library or program): its classes with their registration records, and the
// count of live objects and server locks that decides whether it may be unloaded.
//
// A server library declares its module once and exports the four entry points:
//
//   static qvx::com::ComModule g_module{{&kWidgetRecord, qvx::com::CreateComObject<CWidget>}};
//   QVX_COM_EXPORT_SERVER(g_module)

#include "platform/com/ClassFactory.h"
#include "platform/com/Registration.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvx::com {

struct ClassEntry {
    const ServerRecord* record;
    CreateInstanceFn create;
};

class ComModule {
public:
    ComModule(std::initializer_list<ClassEntry> classes);

    // The count of live objects (each object holds one from creation to destruction).
    void Lock() { m_locks.fetch_add(1, std::memory_order_relaxed); }
    void Unlock()
    {
        m_locks.fetch_sub(1, std::memory_order_acq_rel);
        NotifyIfUnlocked();
    }
    // Called (on the unlocking thread) each time the lock count falls to 0; a local server's
    // shut-down watch listens here. Set before the first object is made.
    void SetOnLastUnlock(std::function<void()> observer) { m_onLastUnlock = std::move(observer); }
    // Live objects plus server locks.
    LONG GetLockCount() const { return m_locks.load() + m_serverLocks.load(); }

    // IClassFactory::LockServer. An unlock without a lock left to release changes nothing and
    // answers false, so a client's surplus unlock can never release what objects still hold.
    void LockServer() { m_serverLocks.fetch_add(1, std::memory_order_relaxed); }
    bool UnlockServer();

    // A class factory for the class (CLASS_E_CLASSNOTAVAILABLE for classes of other modules).
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
    HRESULT CanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }
    HRESULT RegisterServer(const std::string& modulePath) const;
    HRESULT UnregisterServer() const;

    const std::vector<ClassEntry>& Classes() const { return m_classes; }

private:
    void NotifyIfUnlocked()
    {
        if (m_onLastUnlock && GetLockCount() == 0)
            m_onLastUnlock();
    }

    std::function<void()> m_onLastUnlock;
    std::vector<ClassEntry> m_classes;
    std::atomic<LONG> m_locks{0};
    std::atomic<LONG> m_serverLocks{0};
};

}  // namespace qvx::com

#define QVX_COM_EXPORT_SERVER(module)                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,          \
                                                                                void** ppv)                            \
    {                                                                                                                  \
        return (module).GetClassObject(rclsid, riid, ppv);                                                             \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()                                        \
    {                                                                                                                  \
        return (module).CanUnloadNow();                                                                                \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()                                      \
    {                                                                                                                  \
        return (module).RegisterServer(qvx::com::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));     \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()                                    \
    {                                                                                                                  \
        return (module).UnregisterServer();                                                                            \
    }
