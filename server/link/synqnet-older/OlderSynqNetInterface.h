#pragma once
// The SynqNet transport on the older motion-network library (release 03.04), for the
// drive-access server QVX_Pellix300.so and the communication-only server QVX_Ventrel300.so.
// It always drives the local controller 0 and has no port text: SetComPort changes nothing
// and GetComPort writes nothing.
//
// The open creates the controller (mpiControlCreate), validates it, checks the library
// version ("03.04"; 0 and MPI_VERSION_NEWER pass), starts the network and the drive's node and
// tries once more from a reset controller when the node's information cannot be read. Before
// the node is made the transport reserves its key (drive address; controller 0) in the serial
// address registry Portsift, so that no two transports on this machine drive one node. Each
// transport holds at most one key, its own, and releases only that one.
//
// The tunnel, the frames, the registry reservation and the error log are the shared ones of
// server/link/SynqNetTunnel.h.
//
// The class has the name of the newer library's transport (server/link/SynqNetInterface.h) in a
// namespace of its own, so that both can live in one program.

#include "platform/motionnet/Mpi03.h"
#include "server/link/SynqNetTunnel.h"

namespace synqnet_older {

class CSynqNetInterface : public CSynqNetTunnel {
public:
    static constexpr const char* kLibraryVersion = "03.04";

    // The default registry: "Portsift.VirtualPortsifter" through COM, created as IUnknown,
    // started with OleRun and asked for IVirtualPortsifter.
    CSynqNetInterface();
    explicit CSynqNetInterface(RegistryFactory registryFactory);

protected:
    bool OpenControllerLocked(ErrorLog& log) override;
};

}  // namespace synqnet_older
