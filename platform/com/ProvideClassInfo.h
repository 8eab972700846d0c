#pragma once
// IProvideClassInfo2 for a class whose default event interface is SourceIid. GetClassInfo answers
// the class's type information when Derived offers it (HRESULT CreateClassTypeInfo(ITypeInfo**)),
// else E_NOTIMPL; GetGUID names the event interface.

#include "platform/com/Dispatch.h"

#include <type_traits>

namespace qvx::com {

template <const IID& SourceIid, class Derived = void>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        if (!ppTI)
            return E_POINTER;
        *ppTI = nullptr;
        if constexpr (!std::is_void_v<Derived>)
            return static_cast<Derived*>(this)->CreateClassTypeInfo(ppTI);
        else
            return E_NOTIMPL;
    }
    HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override
    {
        if (!pGUID)
            return E_POINTER;
        if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            *pGUID = GUID_NULL;
            return E_INVALIDARG;
        }
        *pGUID = SourceIid;
        return S_OK;
    }
};

}  // namespace qvx::com
