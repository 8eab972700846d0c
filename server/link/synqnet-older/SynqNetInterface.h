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
// Drive messages cross the node's serial tunnel in 32-bit values, in the serial frame without
// its start byte:
//
//   msg[0] | msg[1] + sequence | msg[2..4] | header CRC (hi, lo) | msg[5..L-1] | data CRC (hi, lo)
//
// The first value carries frame bytes 0-2 (tunnel code 2), each following one the next four
// bytes (code 3), a last one what is left (code 3).
//
// Failures of the controller, network and node go, one line each, into "mpierror.txt" in the
// server's log folder (LogFolder.h) when that file exists (it is never created).
//
// The class has the name of the newer library's transport (server/link/SynqNetInterface.h) in a
// namespace of its own, so that both can live in one program.

#include <functional>
#include <optional>
#include <string>

#include "interfaces/IVirtualPortsifter.h"
#include "platform/motionnet/Mpi03.h"
#include "server/link/CRC.h"
#include "server/link/CommunicationInterface.h"

namespace synqnet_older {

class CSynqNetInterface : public CCommunicationInterface {
public:
    // Makes the registry object (the default: "Portsift.VirtualPortsifter" through COM,
    // created as IUnknown, started with OleRun and asked for IVirtualPortsifter).
    using RegistryFactory = std::function<HRESULT(IVirtualPortsifter** registry)>;

    static constexpr std::int32_t kDefaultDriveAddress = 63;
    // The longest message the 520-byte tunnel frame carries.
    static constexpr std::int32_t kMaxMessageLength = 516;
    static constexpr std::int32_t kMaxFrameLength = kMaxMessageLength + 4;
    static constexpr const char* kLogFileName = "mpierror.txt";
    static constexpr const char* kLibraryVersion = "03.04";

    CSynqNetInterface();
    explicit CSynqNetInterface(RegistryFactory registryFactory);
    // Closes what is still open, releases its key and the registry.
    ~CSynqNetInterface() override;

    std::int32_t SetDriveAddress(std::int32_t Address) override;
    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t CloseComPort() override;
    std::int32_t GetBaudRate(std::int32_t* BaudRate) override;
    std::int32_t InitializeComPort() override;
    std::int32_t SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray) override;
    std::int32_t GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                              std::int32_t Capacity) override;

    // The key this transport holds in the registry, if any.
    std::optional<std::int32_t> ReservedKey() const;

private:
    class ErrorLog;

    std::int32_t KeyLocked() const;
    bool EnsureRegistryLocked();
    void ReportRegistryFailure(const char* call, HRESULT hr, ErrorLog* log);
    bool ReleaseKeyLocked();
    void DeleteNodeLocked();
    void DeleteControllerLocked();
    std::int32_t AbandonLocked(const char* call, HRESULT hr, ErrorLog* log);

    RegistryFactory registryFactory_;
    MPIControl controller_ = nullptr;
    MPISynqNet network_ = nullptr;
    MPISqNode node_ = nullptr;
    CCRC checksum_;
    IVirtualPortsifter* registry_ = nullptr;
    std::int32_t connectionId_ = 0;
    std::optional<std::int32_t> reservedKey_;
    std::uint8_t sequence_ = 0;
};

}  // namespace synqnet_older
