#include "platform/com/DispatchTable.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

namespace qvx::com {

namespace {

bool sameName(const OLECHAR* a, const char* b) {
  auto fold = [](char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (fold(*a) != fold(static_cast<unsigned char>(*b))) return false;
  return *a == 0 && *b == 0;
}

bool answers(const DispatchEntry& e, WORD wFlags) { return (e.flags & wFlags) != 0; }

// Fills the caller's EXCEPINFO from the thread's error information for a failed member.
void fillException(EXCEPINFO* info, HRESULT hr) {
  *info = EXCEPINFO{};
  info->scode = hr;
  CComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, &error) == S_OK) {
    error->GetSource(&info->bstrSource);
    error->GetDescription(&info->bstrDescription);
    error->GetHelpFile(&info->bstrHelpFile);
    error->GetHelpContext(&info->dwHelpContext);
  }
}

}  // namespace

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const {
  if (!rgszNames || !rgDispId) return E_POINTER;
  if (cNames == 0) return E_INVALIDARG;
  for (UINT k = 0; k < cNames; ++k) rgDispId[k] = DISPID_UNKNOWN;
  if (!rgszNames[0]) return DISP_E_UNKNOWNNAME;
  for (const DispatchEntry& e : m_entries) {
    if (sameName(rgszNames[0], e.name)) {
      rgDispId[0] = e.dispid;
      // Parameter names are not known: only the member name can be resolved.
      return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchTable::Invoke(void* object, DISPID dispIdMember, REFIID riid, WORD wFlags,
                              DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                              UINT* puArgErr) const {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!pDispParams) return E_INVALIDARG;
  if (pDispParams->cArgs && !pDispParams->rgvarg) return E_INVALIDARG;
  const DispatchEntry* entry = nullptr;
  for (const DispatchEntry& e : m_entries) {
    if (e.dispid == dispIdMember && answers(e, wFlags)) {
      entry = &e;
      break;
    }
  }
  if (!entry) return DISP_E_MEMBERNOTFOUND;
  const bool put = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (pDispParams->cNamedArgs > 0) {
    const bool putValue = put && pDispParams->cNamedArgs == 1 && pDispParams->rgdispidNamedArgs &&
                          pDispParams->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    if (!putValue) return DISP_E_NONAMEDARGS;
  }
  if (pDispParams->cArgs != entry->paramCount) return DISP_E_BADPARAMCOUNT;
  for (UINT k = 0; k < pDispParams->cArgs; ++k) {
    const VARIANT& a = pDispParams->rgvarg[k];
    if (a.vt == VT_ERROR && a.scode == DISP_E_PARAMNOTFOUND) {  // an omitted argument
      if (puArgErr) *puArgErr = k;
      return DISP_E_PARAMNOTOPTIONAL;
    }
  }
  if (pVarResult) VariantInit(pVarResult);
  const HRESULT hr = entry->invoke(object, *pDispParams, pVarResult, puArgErr);
  if (FAILED(hr) && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_OVERFLOW && pExcepInfo) {
    fillException(pExcepInfo, hr);
    return DISP_E_EXCEPTION;
  }
  return hr;
}

}  // namespace qvx::com

void ClearExcepInfo(EXCEPINFO* info) {
  if (!info) return;
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}
