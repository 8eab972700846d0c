#pragma once
// What a COM server registers under HKEY_CLASSES_ROOT, described by one record:
//
//   CLSID\{clsid}                        (default) description, "AppID" = {appid}
//     ProgID / VersionIndependentProgID  (default) the ProgIDs
//     Programmable                       (empty key, when asked for)
//     InprocServer32                     (default) module path, "ThreadingModel"
//       or LocalServer32                 (default) program path
//   <ProgID>                             (default) description; CLSID (default) {clsid}
//   <VersionIndependentProgID>           (default) description; CLSID; CurVer (default) ProgID
//   AppID\{appid}                        (default) application name
//   AppID\<module file name>             "AppID" = {appid}
//   TypeLib\{libid}\<major.minor>        (default) help text; 0\linux64 (default) module path;
//                                        FLAGS = "0"; HELPDIR = module folder
//   Interface\{iid}                      (default) name; ProxyStubClsid32 and TypeLib + "Version"
//
// Unregistration removes the same keys (the CLSID, AppID, TypeLib and Interface keys stay).

#include "platform/com/Guid.h"

#include <span>
#include <string>

namespace qvx::com {

struct TypeLibRecord {
  GUID libid;
  WORD majorVersion;
  WORD minorVersion;
  const char* helpText;  // "QVX_Pellix300 7.3 Type Library"
};

struct InterfaceRecord {
  IID iid;
  const char* name;           // "IPellix"
  bool dispatchOnly = false;  // a dispinterface (events); else a dual interface
};

struct ServerRecord {
  CLSID clsid;
  const char* description;               // default value of the CLSID and ProgID keys
  const char* progId;                    // versioned
  const char* versionIndependentProgId;  // may be null
  bool localServer = false;              // LocalServer32 (a program) instead of InprocServer32
  const char* threadingModel = "Both";   // in-process servers only; null writes none
  bool programmable = false;
  const GUID* appId = nullptr;           // may be null
  const char* appName = nullptr;         // default value of AppID\{appid}
  const char* appModuleName = nullptr;   // "QVX_Pellix.DLL": AppID\<name> "AppID" = {appid}
  const TypeLibRecord* typeLib = nullptr;
  std::span<const InterfaceRecord> interfaces = {};
};

// Writes everything the record describes, for the server at modulePath. Answers S_OK or the
// registry failure as an HRESULT (HRESULT_FROM_WIN32).
HRESULT RegisterServer(const ServerRecord& record, const std::string& modulePath);
// Removes it again; keys already gone are no failure.
HRESULT UnregisterServer(const ServerRecord& record);

// The path of the loaded library (or program) that holds the given address (dladdr).
std::string modulePathOf(const void* addressInModule);

}  // namespace qvx::com
