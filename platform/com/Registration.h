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
// Each registration and unregistration changes the registry file whole or not at all.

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
    const GUID* appId = nullptr;          // may be null
    const char* appName = nullptr;        // default value of AppID\{appid}
    const char* appModuleName = nullptr;  // "QVX_Pellix.DLL": AppID\<name> "AppID" = {appid}
    const TypeLibRecord* typeLib = nullptr;
    std::span<const InterfaceRecord> interfaces = {};
    bool currentVersion = true;  // <VersionIndependentProgID>\CurVer
};

// Writes everything the records describe, for the server at modulePath, as one change of the
// registry: on any failure nothing is written and what was registered before stays as it was.
// Answers S_OK or the registry failure as an HRESULT (HRESULT_FROM_WIN32); RegLastErrorText
// tells why.
HRESULT RegisterServers(std::span<const ServerRecord* const> records, const std::string& modulePath);
HRESULT RegisterServer(const ServerRecord& record, const std::string& modulePath);
// Removes them again, as one change; keys already gone are no failure.
HRESULT UnregisterServers(std::span<const ServerRecord* const> records);
HRESULT UnregisterServer(const ServerRecord& record);

// The path of the loaded library (or program) that holds the given address (dladdr).
std::string modulePathOf(const void* addressInModule);

}  // namespace qvx::com
