#pragma once
// The class object the registry program serves: a new CVirtualPortsifter for every creation,
// each holding a lock of the program's module while it lives. The class object itself holds
// none, so that a served but unused program can still end.

#include "platform/com/ComModule.h"
#include "platform/com/ComObject.h"

class CPortsiftClassFactory : public qvx::com::ComClass<CPortsiftClassFactory, IClassFactory> {
public:
    static constexpr bool kAggregatable = false;
    explicit CPortsiftClassFactory(qvx::com::ComModule& module) : m_module(module) {}

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

private:
    qvx::com::ComModule& m_module;
};
