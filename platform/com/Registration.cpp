#include "platform/com/Registration.h"

#include "platform/registry/RegKey.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>
#include <utility>

namespace qvx::com {

namespace {

// The automation marshalers that dual interfaces and dispinterfaces name as proxy/stub class.
constexpr CLSID kProxyStubDual = GuidLiteral("{00020424-0000-0000-C000-000000000046}");
constexpr CLSID kProxyStubDispatch = GuidLiteral("{00020420-0000-0000-C000-000000000046}");

using NamedValues = std::initializer_list<std::pair<const char*, std::string>>;

// Creates HKCR\path, sets its default value when given and the named text values.
LONG writeKey(const std::string& path, const char* defaultValue, NamedValues values = {}) {
  CRegKey key;
  LONG rc = key.Create(HKEY_CLASSES_ROOT, path.c_str());
  if (rc == ERROR_SUCCESS && defaultValue) rc = key.SetStringValue(nullptr, defaultValue);
  for (const auto& [name, value] : values)
    if (rc == ERROR_SUCCESS) rc = key.SetStringValue(name, value);
  return rc;
}

LONG deleteTree(const std::string& path) {
  const LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

std::string versionKey(const TypeLibRecord& lib) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x.%x", lib.majorVersion, lib.minorVersion);
  return buf;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Runs the steps in order and stops at the first failure.
HRESULT runSteps(std::initializer_list<LONG (*)(const ServerRecord&, const std::string&)> steps,
                 const ServerRecord& record, const std::string& modulePath) {
  for (auto step : steps) {
    const LONG rc = step(record, modulePath);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

LONG writeClassKey(const ServerRecord& r, const std::string& modulePath) {
  const std::string clsKey = "CLSID\\" + guidToString(r.clsid);
  LONG rc = r.appId ? writeKey(clsKey, r.description, {{"AppID", guidToString(*r.appId)}})
                    : writeKey(clsKey, r.description);
  if (rc == ERROR_SUCCESS && r.progId) rc = writeKey(clsKey + "\\ProgID", r.progId);
  if (rc == ERROR_SUCCESS && r.versionIndependentProgId)
    rc = writeKey(clsKey + "\\VersionIndependentProgID", r.versionIndependentProgId);
  if (rc == ERROR_SUCCESS && r.programmable) rc = writeKey(clsKey + "\\Programmable", nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  if (r.localServer) return writeKey(clsKey + "\\LocalServer32", modulePath.c_str());
  if (r.threadingModel)
    return writeKey(clsKey + "\\InprocServer32", modulePath.c_str(), {{"ThreadingModel", r.threadingModel}});
  return writeKey(clsKey + "\\InprocServer32", modulePath.c_str());
}

LONG writeProgIds(const ServerRecord& r, const std::string&) {
  const std::string clsid = guidToString(r.clsid);
  LONG rc = ERROR_SUCCESS;
  if (r.progId) {
    rc = writeKey(r.progId, r.description);
    if (rc == ERROR_SUCCESS) rc = writeKey(std::string(r.progId) + "\\CLSID", clsid.c_str());
  }
  if (rc == ERROR_SUCCESS && r.versionIndependentProgId) {
    const std::string key = r.versionIndependentProgId;
    rc = writeKey(key, r.description);
    if (rc == ERROR_SUCCESS) rc = writeKey(key + "\\CLSID", clsid.c_str());
    if (rc == ERROR_SUCCESS && r.progId) rc = writeKey(key + "\\CurVer", r.progId);
  }
  return rc;
}

LONG writeAppId(const ServerRecord& r, const std::string&) {
  if (!r.appId) return ERROR_SUCCESS;
  const std::string appId = guidToString(*r.appId);
  LONG rc = writeKey("AppID\\" + appId, r.appName);
  if (rc == ERROR_SUCCESS && r.appModuleName)
    rc = writeKey(std::string("AppID\\") + r.appModuleName, nullptr, {{"AppID", appId}});
  return rc;
}

LONG writeTypeLib(const ServerRecord& r, const std::string& modulePath) {
  if (!r.typeLib) return ERROR_SUCCESS;
  const TypeLibRecord& lib = *r.typeLib;
  const std::string key = "TypeLib\\" + guidToString(lib.libid) + "\\" + versionKey(lib);
  LONG rc = writeKey(key, lib.helpText);
  if (rc == ERROR_SUCCESS) rc = writeKey(key + "\\0\\linux64", modulePath.c_str());
  if (rc == ERROR_SUCCESS) rc = writeKey(key + "\\FLAGS", "0");
  if (rc == ERROR_SUCCESS) rc = writeKey(key + "\\HELPDIR", folderOf(modulePath).c_str());
  return rc;
}

LONG writeInterfaces(const ServerRecord& r, const std::string&) {
  for (const InterfaceRecord& itf : r.interfaces) {
    const std::string key = "Interface\\" + guidToString(itf.iid);
    const std::string proxy = guidToString(itf.dispatchOnly ? kProxyStubDispatch : kProxyStubDual);
    LONG rc = writeKey(key, itf.name);
    if (rc == ERROR_SUCCESS) rc = writeKey(key + "\\ProxyStubClsid", proxy.c_str());
    if (rc == ERROR_SUCCESS) rc = writeKey(key + "\\ProxyStubClsid32", proxy.c_str());
    if (rc == ERROR_SUCCESS && r.typeLib) {
      rc = writeKey(key + "\\TypeLib", guidToString(r.typeLib->libid).c_str(),
                    {{"Version", std::to_string(r.typeLib->majorVersion) + "." +
                                     std::to_string(r.typeLib->minorVersion)}});
    }
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

LONG removeClassAndProgIds(const ServerRecord& r, const std::string&) {
  LONG rc = deleteTree("CLSID\\" + guidToString(r.clsid));
  if (rc == ERROR_SUCCESS && r.progId) rc = deleteTree(r.progId);
  if (rc == ERROR_SUCCESS && r.versionIndependentProgId) rc = deleteTree(r.versionIndependentProgId);
  return rc;
}

LONG removeAppId(const ServerRecord& r, const std::string&) {
  if (!r.appId) return ERROR_SUCCESS;
  LONG rc = deleteTree("AppID\\" + guidToString(*r.appId));
  if (rc == ERROR_SUCCESS && r.appModuleName) rc = deleteTree(std::string("AppID\\") + r.appModuleName);
  return rc;
}

LONG removeTypeLib(const ServerRecord& r, const std::string&) {
  if (!r.typeLib) return ERROR_SUCCESS;
  const std::string libKey = "TypeLib\\" + guidToString(r.typeLib->libid);
  LONG rc = deleteTree(libKey + "\\" + versionKey(*r.typeLib));
  if (rc != ERROR_SUCCESS) return rc;
  // The library's key goes with its last version.
  CRegKey key;
  if (key.Open(HKEY_CLASSES_ROOT, libKey.c_str()) != ERROR_SUCCESS) return ERROR_SUCCESS;
  std::string name;
  if (key.EnumKey(0, name) == ERROR_NO_MORE_ITEMS) rc = deleteTree(libKey);
  return rc;
}

LONG removeInterfaces(const ServerRecord& r, const std::string&) {
  for (const InterfaceRecord& itf : r.interfaces) {
    const LONG rc = deleteTree("Interface\\" + guidToString(itf.iid));
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

}  // namespace

HRESULT RegisterServer(const ServerRecord& record, const std::string& modulePath) {
  return runSteps({writeClassKey, writeProgIds, writeAppId, writeTypeLib, writeInterfaces}, record,
                  modulePath);
}

HRESULT UnregisterServer(const ServerRecord& record) {
  return runSteps({removeClassAndProgIds, removeAppId, removeTypeLib, removeInterfaces}, record, {});
}

std::string modulePathOf(const void* addressInModule) {
  Dl_info info{};
  if (::dladdr(addressInModule, &info) == 0 || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  return path;
}

}  // namespace qvx::com
