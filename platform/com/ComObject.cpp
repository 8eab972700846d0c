#include "platform/com/ComObject.h"

#include "platform/com/ComModule.h"

namespace qvx::com {

ComObjectRoot::ComObjectRoot() = default;
ComObjectRoot::~ComObjectRoot() = default;

void ComObjectRoot::SetModule(ComModule* module)
{
    m_module = module;
    if (m_module)
        m_module->Lock();
}

ULONG ComObjectRoot::InternalAddRef()
{
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG ComObjectRoot::InternalRelease()
{
    const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        m_refs.store(1);  // a stray AddRef/Release pair inside FinalRelease must not destroy twice
        FinalRelease();
        ComModule* module = m_module;
        delete this;
        if (module)
            module->Unlock();
    }
    return left;
}

HRESULT ComObjectRoot::InternalQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    IUnknown* found = riid == IID_IUnknown ? &m_inner : GetInterface(riid);
    *ppv = found;
    if (!found)
        return E_NOINTERFACE;
    found->AddRef();  // interfaces of an aggregated object count on the outer object
    return S_OK;
}

}  // namespace qvx::com
