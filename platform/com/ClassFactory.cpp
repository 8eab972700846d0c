#include "platform/com/ClassFactory.h"

#include "platform/com/ComModule.h"

namespace qvx::com {

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject)
{
    return m_create(GetModule(), pUnkOuter, riid, ppvObject);
}

HRESULT ClassFactory::LockServer(BOOL fLock)
{
    ComModule* module = GetModule();
    if (!module)
        return S_OK;
    if (fLock) {
        module->LockServer();
        return S_OK;
    }
    // An unlock without a lock of its own would drive the count below what the module's live
    // objects hold and let the library be unloaded under them.
    return module->UnlockServer() ? S_OK : E_UNEXPECTED;
}

}  // namespace qvx::com
