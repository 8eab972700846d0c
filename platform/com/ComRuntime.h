#pragma once
// The COM library calls: initialisation, task memory, ProgID lookup and object creation.
//
// In-process servers: HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 names the library (.so);
// it is loaded with dlopen (RTLD_NOW | RTLD_LOCAL) once and kept until a CoFreeUnusedLibraries
// call comes a short delay (one second) after its DllCanUnloadNow first answered S_OK. Local servers (LocalServer32)
// are reached through an activator installed with CoSetLocalServerActivator; without one, through the Unix socket
// transport of LocalServer.h (a program that cannot be started fails with CO_E_SERVER_EXEC_FAILURE). There are no
// apartments: every thread may call everything, and CoInitialize only counts.

#include "platform/com/Guid.h"

#include <cstddef>
#include <functional>
#include <string>

struct IUnknown;

HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);  // S_OK first time on a thread, else S_FALSE
void CoUninitialize();

void* CoTaskMemAlloc(std::size_t cb);
void* CoTaskMemRealloc(void* pv, std::size_t cb);
void CoTaskMemFree(void* pv);

// ProgID -> CLSID through HKEY_CLASSES_ROOT\<ProgID>\CLSID; a ProgID with a CurVer key resolves
// through the ProgID CurVer names. Unknown ProgIDs answer CO_E_CLASSSTRING.
//
// Every lookup here tells "not registered" (CO_E_CLASSSTRING, REGDB_E_CLASSNOTREG) from a
// registry that cannot be read (a damaged or unreadable file): that answers REGDB_E_READREGDB
// with error information that names the file and, for a damaged one, the line.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// CLSID -> HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID (CoTaskMemAlloc'd); REGDB_E_CLASSNOTREG if none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
// Unloads every cached in-process library whose DllCanUnloadNow has answered S_OK, unused,
// for the unload delay (InprocServerCache).
void CoFreeUnusedLibraries();

// Starting a registered object: kept for callers; everything here runs once created.
HRESULT OleRun(IUnknown* pUnknown);

// How CLSCTX_LOCAL_SERVER creations reach their server process: given the class, the
// registered LocalServer32 command and the wanted interface, the activator answers the
// class object (riid of IClassFactory) or an error.
using LocalServerActivator =
    std::function<HRESULT(REFCLSID rclsid, const std::string& localServer32, REFIID riid, void** ppv)>;
void CoSetLocalServerActivator(LocalServerActivator activator);
