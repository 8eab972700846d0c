/*
 * Passes the module to each object it creates and maps lock calls onto that module, answering
 * E_UNEXPECTED when an unlock is refused.
 */
#include "portsift/PortsiftClassFactory.h"

#include "portsift/VirtualPortsifter.h"

HRESULT CPortsiftClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject)
{
    return qvx::com::CreateComObject<CVirtualPortsifter>(&m_module, pUnkOuter, riid, ppvObject);
}

HRESULT CPortsiftClassFactory::LockServer(BOOL fLock)
{
    if (fLock) {
        m_module.LockServer();
        return S_OK;
    }
    return m_module.UnlockServer() ? S_OK : E_UNEXPECTED;
}
