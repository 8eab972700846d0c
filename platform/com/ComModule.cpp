/*
 * Answers class-object requests from the module's class table, feeds the same table to
 * registration, and gives back server locks. Each factory is created against this module, so it
 * counts among the live objects until it is released.
 */
#include "platform/com/ComModule.h"

#include "platform/com/ClassFactory.h"

namespace qvx::com {

ComModule::ComModule(std::initializer_list<ClassEntry> classes) : m_classes(classes) {}

bool ComModule::UnlockServer()
{
    LONG held = m_serverLocks.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads held, so this test runs again: of two threads that both read
        // 1, one stores 0 and the other then sees 0 and returns false.
        if (held <= 0)
            return false;
    } while (!m_serverLocks.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel));
    NotifyIfUnlocked();
    return true;
}

HRESULT ComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (const ClassEntry& entry : m_classes)
        if (entry.record->clsid == rclsid)
            return CreateComObject<ClassFactory>(this, nullptr, riid, ppv, entry.create);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComModule::RegisterServer(const std::string& modulePath) const
{
    if (modulePath.empty())
        return E_UNEXPECTED;
    std::vector<const ServerRecord*> records;
    for (const ClassEntry& entry : m_classes)
        records.push_back(entry.record);
    return qvx::com::RegisterServers(records, modulePath);
}

HRESULT ComModule::UnregisterServer() const
{
    std::vector<const ServerRecord*> records;
    for (const ClassEntry& entry : m_classes)
        records.push_back(entry.record);
    return qvx::com::UnregisterServers(records);
}

}  // namespace qvx::com
