#include "platform/com/ComModule.h"

#include "platform/com/ClassFactory.h"

namespace qvx::com {

ComModule::ComModule(std::initializer_list<ClassEntry> classes) : m_classes(classes) {}

HRESULT ComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (const ClassEntry& entry : m_classes)
    if (entry.record->clsid == rclsid)
      return CreateComObject<ClassFactory>(this, nullptr, riid, ppv, entry.create);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComModule::RegisterServer(const std::string& modulePath) const {
  if (modulePath.empty()) return E_UNEXPECTED;
  for (const ClassEntry& entry : m_classes) {
    const HRESULT hr = qvx::com::RegisterServer(*entry.record, modulePath);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ComModule::UnregisterServer() const {
  HRESULT result = S_OK;
  for (const ClassEntry& entry : m_classes) {
    const HRESULT hr = qvx::com::UnregisterServer(*entry.record);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

}  // namespace qvx::com
