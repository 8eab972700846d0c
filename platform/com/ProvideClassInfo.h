#pragma once
// IProvideClassInfo2 for a class whose default event interface is SourceIid. Without a type
// library GetClassInfo answers E_NOTIMPL; GetGUID names the event interface.

#include "platform/com/Dispatch.h"

namespace qvx::com {

template <const IID& SourceIid>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
 public:
  HRESULT GetClassInfo(ITypeInfo** ppTI) override {
    if (!ppTI) return E_POINTER;
    *ppTI = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override {
    if (!pGUID) return E_POINTER;
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
      *pGUID = GUID_NULL;
      return E_INVALIDARG;
    }
    *pGUID = SourceIid;
    return S_OK;
  }
};

}  // namespace qvx::com
