#pragma once
// The SynqNet transport on the newer motion-network library: the controller may be local or
// remote and is chosen by the port text ("-S server -P port -N number"), and the node hangs
// on the controller's network. The tunnel, the frames and the registry reservation are the
// shared ones of SynqNetTunnel.h; the registry key carries the controller number.

#include <string>

#include "platform/motionnet/Mpi.h"
#include "server/link/SynqNetTunnel.h"

class CSynqNetInterface : public CSynqNetTunnel {
public:
    // The default registry: "Portsift.VirtualPortsifter" through COM.
    CSynqNetInterface();
    explicit CSynqNetInterface(RegistryFactory registryFactory);

    std::int32_t GetComPort(std::string* ComPort) override;
    std::int32_t SetComPort(const std::string& ComPort) override;

    // The registry key of the current controller number and drive address.
    std::int32_t RegistryKey() const;

protected:
    bool OpenControllerLocked(ErrorLog& log) override;

private:
    bool serverNamed_ = false;  // the controller is remote (set by "-S ", kept afterwards)
    std::string serverName_;
    std::int32_t serverPort_ = 0;
};
