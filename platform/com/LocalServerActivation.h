#pragma once
// The default way CLSCTX_LOCAL_SERVER creations reach their server (LocalServer.h): connect
// to the server of this user, or start the registered program detached with "-Embedding" and
// wait for it, up to kStartTimeout; then hand out a proxy of its class object.

#include "platform/com/Guid.h"

#include <chrono>
#include <string>

namespace qvx::com {

inline constexpr std::chrono::seconds kStartTimeout{30};

HRESULT ActivateLocalServer(REFCLSID rclsid, const std::string& localServer32, REFIID riid, void** ppv);

}  // namespace qvx::com
