#pragma once
// What the two SynqNet transports share, whichever motion-network library they call: the
// drive is a node of a motion network, and drive messages cross the node's serial tunnel in
// 32-bit values, in the serial frame without its start byte:
//
//   msg[0] | msg[1] + sequence | msg[2..4] | header CRC (hi, lo) | msg[5..L-1] | data CRC (hi, lo)
//
// The first value carries frame bytes 0-2 (tunnel code 2), each following one the next four
// bytes (code 3), a last one what is left (code 3). Before it opens a node the transport
// reserves the node's key (controller number x 65536 + drive address) in the serial address
// registry Portsift, so that no two transports on this machine drive one node. Each transport
// holds at most one key, its own, and releases only that one.
//
// Failures of the controller, network and node go, one line each, into "mpierror.txt" in the
// server's log folder (LogFolder.h) when that file exists (it is never created).
//
// A transport on one library gives the calls that make and check its node (SynqNetNodeCalls)
// and opens its controller and network (OpenControllerLocked); the rest is here.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "interfaces/IVirtualPortsifter.h"
#include "platform/motionnet/Mpi.h"
#include "server/crc/CRC.h"
#include "server/link/CommunicationInterface.h"

// How one library makes, checks and deletes the drive's node.
struct SynqNetNodeCalls {
    // The node of `address`; null when none can be made.
    MPISqNode (*create)(MPIControl control, MPISynqNet network, std::int32_t address);
    std::int32_t (*validate)(MPISqNode node);
    std::int32_t (*info)(MPISqNode node, MPISqNodeInfo* info);
    std::int32_t (*remove)(MPISqNode node);
};

class CSynqNetTunnel : public CCommunicationInterface {
public:
    // Makes the registry object.
    using RegistryFactory = std::function<HRESULT(IVirtualPortsifter** registry)>;

    static constexpr std::int32_t kDefaultDriveAddress = 63;
    // The longest message the 520-byte tunnel frame carries.
    static constexpr std::int32_t kMaxMessageLength = 516;
    static constexpr std::int32_t kMaxFrameLength = kMaxMessageLength + 4;
    static constexpr const char* kLogFileName = "mpierror.txt";

    // Closes what is still open, releases its key and the registry.
    ~CSynqNetTunnel() override;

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

protected:
    // "mpierror.txt" of one open: written from its start when it exists, never created or cut.
    class ErrorLog {
    public:
        ErrorLog();
        ~ErrorLog();
        ErrorLog(const ErrorLog&) = delete;
        ErrorLog& operator=(const ErrorLog&) = delete;
        void Line(const std::string& text);
        void Close();

    private:
        std::FILE* file_;
    };

    CSynqNetTunnel(const SynqNetNodeCalls& nodeCalls, RegistryFactory registryFactory);

    // Makes controller_ and network_ and starts the network; on failure logs one line, leaves
    // neither and answers false. Called with lock_ held.
    virtual bool OpenControllerLocked(ErrorLog& log) = 0;
    void DeleteControllerLocked();
    std::int32_t KeyLocked() const;

    std::int32_t controllerNumber_ = 0;
    MPIControl controller_ = nullptr;
    MPISynqNet network_ = nullptr;

private:
    // Makes the registry object and takes the connection id; false (and reported) on failure.
    bool EnsureRegistryLocked();
    void ReportRegistryFailure(const char* call, HRESULT hr, ErrorLog* log);
    // Releases the key this transport holds; false when the registry refused.
    bool ReleaseKeyLocked();
    void DeleteNodeLocked();
    // After a registry failure: nothing open, nothing reserved; answers 7.
    std::int32_t AbandonLocked(const char* call, HRESULT hr, ErrorLog* log);

    const SynqNetNodeCalls nodeCalls_;
    RegistryFactory registryFactory_;
    MPISqNode node_ = nullptr;
    CCRC checksum_;
    IVirtualPortsifter* registry_ = nullptr;
    std::int32_t connectionId_ = 0;
    std::optional<std::int32_t> reservedKey_;
    std::uint8_t sequence_ = 0;
};
