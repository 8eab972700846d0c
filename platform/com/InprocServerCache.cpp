#include "platform/com/InprocServerCache.h"

#include <dlfcn.h>

namespace qvx::com {

InprocServerCache& InprocServerCache::instance() {
  static InprocServerCache* cache = new InprocServerCache;  // outlives every static destructor
  return *cache;
}

HRESULT InprocServerCache::getClassObject(const std::string& path, REFCLSID rclsid, REFIID riid,
                                          void** ppv, std::string& detail) {
  std::lock_guard lock(m_mutex);
  auto it = m_libraries.find(path);
  if (it == m_libraries.end()) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      detail = "cannot load the server library " + path + ": " + (why ? why : "unknown reason");
      return CO_E_DLLNOTFOUND;
    }
    Library lib;
    lib.handle = handle;
    lib.getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    if (!lib.getClassObject) {
      ::dlclose(handle);
      detail = "the server library " + path + " does not export DllGetClassObject";
      return CO_E_ERRORINDLL;
    }
    it = m_libraries.emplace(path, lib).first;
  }
  return it->second.getClassObject(rclsid, riid, ppv);
}

void InprocServerCache::freeUnused() {
  std::lock_guard lock(m_mutex);
  for (auto it = m_libraries.begin(); it != m_libraries.end();) {
    const Library& lib = it->second;
    if (lib.canUnloadNow && lib.canUnloadNow() == S_OK) {
      ::dlclose(lib.handle);
      it = m_libraries.erase(it);
    } else {
      ++it;
    }
  }
}

bool InprocServerCache::isLoaded(const std::string& path) {
  std::lock_guard lock(m_mutex);
  return m_libraries.count(path) != 0;
}

}  // namespace qvx::com
