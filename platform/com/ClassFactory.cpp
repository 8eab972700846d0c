#include "platform/com/ClassFactory.h"

#include "platform/com/ComModule.h"

namespace qvx::com {

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  return m_create(GetModule(), pUnkOuter, riid, ppvObject);
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
  ComModule* module = GetModule();
  if (!module) return S_OK;
  if (fLock) module->Lock();
  else module->Unlock();
  return S_OK;
}

}  // namespace qvx::com

