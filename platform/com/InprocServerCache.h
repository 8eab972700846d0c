#pragma once
// The in-process server libraries loaded so far, each loaded once and kept until it agrees to be
// unloaded.

#include "platform/com/Guid.h"

#include <map>
#include <mutex>
#include <string>

namespace qvx::com {

class InprocServerCache {
 public:
  static InprocServerCache& instance();

  // Loads the library when needed and asks its DllGetClassObject. A library that cannot be
  // loaded answers CO_E_DLLNOTFOUND, one without the export CO_E_ERRORINDLL; detail says why.
  HRESULT getClassObject(const std::string& path, REFCLSID rclsid, REFIID riid, void** ppv,
                         std::string& detail);
  // Closes every library whose DllCanUnloadNow answers S_OK.
  void freeUnused();
  bool isLoaded(const std::string& path);

 private:
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  using CanUnloadNowFn = HRESULT (*)();
  struct Library {
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
  };

  std::recursive_mutex m_mutex;  // a server's DllGetClassObject may create other objects
  std::map<std::string, Library> m_libraries;
};

}  // namespace qvx::com
