#pragma once
// Local servers: COM classes served by a program of their own, reached over a Unix domain
// socket.
//
// The server program registers its class objects with CoRegisterClassObject; from then on one
// serving thread answers every call of every client, one call at a time (the program's single
// apartment), until CoRevokeClassObject. Clients reach it through CoGetClassObject and
// CoCreateInstance with CLSCTX_LOCAL_SERVER (the default activator of ComRuntime.h): they
// connect to the running server or start the registered LocalServer32 program detached with
// "-Embedding", and wait a bounded time for its class object.
//
// The socket: "<folder>/<{clsid}>.sock", one per user and class, the folder being
// $QVX_COM_DIR, else the private runtime folder "qvx-com" (platform/files/UserFolders.h:
// under $XDG_RUNTIME_DIR, else the user's cache folder, never a shared one). The folder is
// created with mode 0700; a link, a folder of another owner or one open to others is refused.
// Each side checks the other's credentials (SO_PEERCRED): a peer of another user is refused.
// The server holds "<{clsid}>.lock" (flock) while it serves, so that exactly one server per
// user and class listens, however many clients start one at once.
//
// The message form is in LocalServerWire.h.

#include "platform/com/Guid.h"

#include <string>

struct IUnknown;

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);    // the server went away
constexpr HRESULT RPC_E_INVALID_DATA = static_cast<HRESULT>(0x8001000Fu);    // a malformed message
constexpr HRESULT CO_E_OBJNOTCONNECTED = static_cast<HRESULT>(0x800401FDu);  // no such object on the server

// Starts serving rclsid's class object (an IClassFactory) for CLSCTX_LOCAL_SERVER with
// REGCLS_MULTIPLEUSE. Answers CO_E_OBJISREG when this process already serves the class, and
// CO_E_SERVER_EXEC_FAILURE when another server of this user serves it or the socket cannot
// be made (why: in the thread's error information).
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister);
// Stops accepting clients for the class and closes every connection to it; the objects that
// clients still hold are released. Answers E_INVALIDARG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD dwRegister);

constexpr HRESULT CO_E_OBJISREG = static_cast<HRESULT>(0x800401FCu);

namespace qvx::com {

// The socket folder of this user, created when missing; empty (and `why` set) when it is not
// safe to use. `notice` takes why a runtime folder named by the environment was passed over
// (empty when none was).
std::string LocalServerFolder(std::string* why = nullptr, std::string* notice = nullptr);

}  // namespace qvx::com
