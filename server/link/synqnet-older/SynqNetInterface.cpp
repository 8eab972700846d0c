/*
 * Carries framed drive messages over a SynqNet node, a few bytes per library call, and reserves
 * the node's address in a COM registry. InitializeComPort builds up controller, network, reserved
 * key and node in that order; CloseComPort takes down node, controller and key. SendByteArray and
 * GetByteArray need the node and share sequence_, so a receive must follow its own send.
 * SetDriveAddress swaps node and key on an open controller. The public methods that touch this
 * state take lock_, and the helpers ending in Locked expect it to be held.
 */
#include "server/link/synqnet-older/SynqNetInterface.h"

#include <cstdio>
#include <cstring>

#include "platform/com/ComError.h"
#include "platform/com/ComRuntime.h"
#include "server/link/LogFolder.h"

namespace synqnet_older {

namespace {

// Passed with the first value of a message, which carries three bytes; kTunnelNext goes with each
// later value.
constexpr std::int32_t kTunnelFirst = 2;
constexpr std::int32_t kTunnelNext = 3;
// Bits 2 to 5 of the second frame byte hold the sequence: 16 values, 0 to 60 in steps of 4.
constexpr std::uint8_t kSequenceMask = 0x3C;
constexpr std::uint32_t kDriveNode = 1;
constexpr std::int32_t kControllerNumber = 0;

// The text a failure code shows: the system's, else "IDispatch error #n" for the codes an
// interface defines, else "Unknown error 0x...".
std::string FailureText(HRESULT hr)
{
    const auto code = static_cast<std::uint32_t>(hr);
    std::string text = qvx::com::HResultMessage(hr);
    if (text.rfind("Unknown error", 0) != 0)
        return text;
    char buffer[48];
    // Codes in the interface range are shown by their offset: 0x80040205 gives "IDispatch error
    // #5".
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%u", static_cast<unsigned>(code - 0x80040200u));
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%X", static_cast<unsigned>(code));
    return buffer;
}

// The registry object: created as IUnknown with every class context, started, then asked for
// its interface.
HRESULT CreateRegistry(IVirtualPortsifter** registry)
{
    *registry = nullptr;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(PROGID_VirtualPortsifter_VersionIndependent.wide, &clsid);
    if (FAILED(hr))
        return hr;
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr))
        return hr;
    if (!unknown)
        return E_POINTER;
    hr = OleRun(unknown);
    if (SUCCEEDED(hr))
        hr = unknown->QueryInterface(IID_IVirtualPortsifter, reinterpret_cast<void**>(registry));
    // The first reference is dropped on success and failure alike; on success *registry holds its
    // own.
    unknown->Release();
    return hr;
}

}  // namespace

// "mpierror.txt" of one open: written from its start when it exists, never created or cut.
class CSynqNetInterface::ErrorLog {
public:
    ErrorLog() : file_(OpenExistingServerLog(kLogFileName)) {}
    ~ErrorLog() { Close(); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    // Does nothing when the file could not be opened or is already closed. Each line is flushed,
    // so it is not lost if a later library call ends the process.
    void Line(const std::string& text)
    {
        if (file_) {
            std::fprintf(file_, "%s\n", text.c_str());
            std::fflush(file_);
        }
    }
    void Close()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }

private:
    std::FILE* file_;
};

CSynqNetInterface::CSynqNetInterface() : CSynqNetInterface(&CreateRegistry) {}

CSynqNetInterface::CSynqNetInterface(RegistryFactory registryFactory) : registryFactory_(std::move(registryFactory))
{
    driveAddress_ = kDefaultDriveAddress;
}

CSynqNetInterface::~CSynqNetInterface()
{
    std::lock_guard guard(lock_);
    DeleteNodeLocked();
    DeleteControllerLocked();
    // The registry is released last, because giving the key back still needs it.
    if (registry_) {
        ReleaseKeyLocked();
        registry_->Release();
    }
}

// The controller number is multiplied into the high 16 bits and the drive address added; with
// controller 0, address 5 gives key 5. Unsigned arithmetic wraps where signed would overflow.
std::int32_t CSynqNetInterface::KeyLocked() const
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(kControllerNumber) * 65536u +
                                     static_cast<std::uint32_t>(driveAddress_));
}

std::optional<std::int32_t> CSynqNetInterface::ReservedKey() const
{
    std::lock_guard guard(lock_);
    return reservedKey_;
}

std::int32_t CSynqNetInterface::WriteMessage(std::int32_t, const std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CSynqNetInterface::ReadMessage(std::int32_t, std::int32_t*, std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CSynqNetInterface::GetBaudRate(std::int32_t* BaudRate)
{
    if (BaudRate)
        *BaudRate = 8;
    return INTERFACE_OK;
}

// With a log passed, the line follows that log's earlier ones; with nullptr a log is opened for
// this one line and closed on return.
void CSynqNetInterface::ReportRegistryFailure(const char* call, HRESULT hr, ErrorLog* log)
{
    // The server shows no windows: what would be a message box goes to standard error and
    // the error log.
    const std::string text = std::string("Ventrel Error: ") + call + ": " + FailureText(hr);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (log) {
        log->Line(text);
    } else {
        ErrorLog own;
        own.Line(text);
    }
}

bool CSynqNetInterface::EnsureRegistryLocked()
{
    // One registry object serves the transport until its destructor. A failed attempt leaves
    // registry_ null, so the next open tries again.
    if (registry_)
        return true;
    IVirtualPortsifter* created = nullptr;
    HRESULT hr = E_FAIL;
    try {
        hr = registryFactory_ ? registryFactory_(&created) : E_POINTER;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // A factory that reports success without an object counts as failed, and an object that comes
    // with a failure code is released.
    if (FAILED(hr) || !created) {
        if (created)
            created->Release();
        ReportRegistryFailure("the address registry cannot be created", FAILED(hr) ? hr : E_POINTER, nullptr);
        return false;
    }
    INT id = 0;
    hr = created->GetConnectionId(&id);
    if (FAILED(hr)) {
        created->Release();
        ReportRegistryFailure("GetConnectionId", hr, nullptr);
        return false;
    }
    // Both members are set after the id is known, so a non-null registry_ implies a valid
    // connectionId_.
    registry_ = created;
    connectionId_ = id;
    return true;
}

bool CSynqNetInterface::ReleaseKeyLocked()
{
    if (!reservedKey_)
        return true;
    const std::int32_t key = *reservedKey_;
    // The key is forgotten before the call, so a refused removal is reported once and not tried
    // again by a later release.
    reservedKey_.reset();
    const HRESULT hr = registry_ ? registry_->RemoveAddress(key) : E_POINTER;
    if (FAILED(hr)) {
        ReportRegistryFailure("RemoveAddress", hr, nullptr);
        return false;
    }
    return true;
}

// Runs before DeleteControllerLocked wherever both are needed, because the node was made on that
// controller.
void CSynqNetInterface::DeleteNodeLocked()
{
    if (node_)
        meiSqNodeDelete(node_);
    node_ = nullptr;
}

void CSynqNetInterface::DeleteControllerLocked()
{
    if (controller_)
        mpiControlDelete(controller_);
    controller_ = nullptr;
    network_ = nullptr;  // belongs to the controller
}

// Common way out when a registry call fails: it reports the call, undoes whatever is open and
// gives the result for the caller to return.
std::int32_t CSynqNetInterface::AbandonLocked(const char* call, HRESULT hr, ErrorLog* log)
{
    ReportRegistryFailure(call, hr, log);
    DeleteNodeLocked();
    DeleteControllerLocked();
    ReleaseKeyLocked();
    return UNABLE_TO_OPEN_COMM_PORT;
}

// Each pass creates and checks the controller, starts the network, reserves the key and makes the
// node. Only a failed meiSqNodeInfo on the first pass leads to a second one, after a controller
// reset; the other outcomes return.
std::int32_t CSynqNetInterface::InitializeComPort()
{
    std::lock_guard guard(lock_);
    if (!EnsureRegistryLocked())
        return UNABLE_TO_OPEN_COMM_PORT;
    // An open port is opened anew; its key stays reserved until it is released below.
    DeleteNodeLocked();
    DeleteControllerLocked();

    ErrorLog log;
    const std::int32_t key = KeyLocked();
    const MPIControlAddress address{kControllerNumber, nullptr, 0};
    for (bool retry = false;; retry = true) {
        try {
            controller_ = mpiControlCreate(0, &address);
        } catch (...) {
            controller_ = nullptr;
            log.Line("Exception in mpiControlCreate.");
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        if (mpiControlValidate(controller_) != 0) {
            DeleteControllerLocked();
            log.Line("0");
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        std::int32_t result = UNABLE_TO_OPEN_COMM_PORT;
        try {
            result = mpiControlInitVerify(controller_, 2, kLibraryVersion, 16);
        } catch (...) {
            result = UNABLE_TO_OPEN_COMM_PORT;
        }
        if (result != 0 && result != MPI_VERSION_NEWER) {
            const std::string text = mpiMessage(result, nullptr);
            DeleteControllerLocked();
            log.Line("0 " + text);
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        network_ = meiSynqNetCreate(controller_, 0);
        result = meiSynqNetInit(network_);
        if (result != 0) {
            const std::string text = mpiMessage(result, nullptr);
            DeleteControllerLocked();
            log.Line("0 " + text);
            return UNABLE_TO_OPEN_COMM_PORT;
        }

        INT available = 0;
        HRESULT hr = registry_->IsAddressAvailable(key, connectionId_, &available);
        if (FAILED(hr))
            return AbandonLocked("IsAddressAvailable", hr, &log);
        // An address in use is no registry failure: nothing is logged, and the answer is
        // NODE_UNAVAILABLE.
        if (!available) {
            DeleteControllerLocked();
            return NODE_UNAVAILABLE;
        }
        // This transport's earlier key (an open of the same transport again) goes first.
        if (reservedKey_ && !ReleaseKeyLocked())
            return AbandonLocked("RemoveAddress", E_FAIL, &log);
        // The key is reserved before the node exists and recorded only after AddAddress succeeds,
        // so ReleaseKeyLocked does not remove a key this transport never added.
        hr = registry_->AddAddress(key, connectionId_);
        if (FAILED(hr))
            return AbandonLocked("AddAddress", hr, &log);
        reservedKey_ = key;

        node_ = meiSqNodeCreate(controller_, driveAddress_);
        result = meiSqNodeValidate(node_);
        if (result != 0) {
            const std::string text = mpiMessage(result, nullptr);
            DeleteNodeLocked();
            DeleteControllerLocked();
            ReleaseKeyLocked();
            log.Line("0 " + text);
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        MPISqNodeInfo info;
        result = meiSqNodeInfo(node_, &info);
        // The upper 16 bits tell the kind of node: 0x00010007 shifts to 1 and passes, 0x00020007
        // shifts to 2 and does not.
        if (result == 0 && (info.nodeType >> 16) == kDriveNode)
            return INTERFACE_OK;
        if (result == 0) {
            // Another kind of node: the controller stays open without one.
            const std::string text = mpiMessage(0, nullptr);
            // SetDriveAddress can still make a node on the controller that stays open.
            DeleteNodeLocked();
            ReleaseKeyLocked();
            log.Line("0 " + text);
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        log.Line(std::string("0 ") + mpiMessage(result, nullptr));
        log.Close();  // the second pass logs nothing
        DeleteNodeLocked();
        if (retry) {
            DeleteControllerLocked();
            ReleaseKeyLocked();
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        // Once more from the controller, with a reset one.
        mpiControlReset(controller_);
        DeleteControllerLocked();
        // The next pass reserves the key again, so it is given back here.
        ReleaseKeyLocked();
    }
}

std::int32_t CSynqNetInterface::SetDriveAddress(std::int32_t Address)
{
    std::lock_guard guard(lock_);
    // Stored first, because KeyLocked reads it, and kept whatever the result, so the next
    // InitializeComPort uses the new address. Without a controller nothing more is done.
    driveAddress_ = Address;
    if (!controller_)
        return INTERFACE_OK;
    const std::int32_t key = KeyLocked();
    INT available = 0;
    // registry_ is not null here: a controller is made only after EnsureRegistryLocked succeeded,
    // and the registry stays until the destructor.
    HRESULT hr = registry_->IsAddressAvailable(key, connectionId_, &available);
    if (FAILED(hr))
        return AbandonLocked("IsAddressAvailable", hr, nullptr);
    if (!available)
        return NODE_UNAVAILABLE;
    const std::optional<std::int32_t> oldKey = reservedKey_;
    // Setting the address already in use adds no key, and the shared key must then be released
    // only once.
    const bool sameKey = oldKey && *oldKey == key;
    if (!sameKey) {
        hr = registry_->AddAddress(key, connectionId_);
        if (FAILED(hr))
            return AbandonLocked("AddAddress", hr, nullptr);
    }
    // Both keys are ours now; whatever happens below, at most the new one stays.
    auto releaseBoth = [&] {
        // reservedKey_ has room for one key, so each is placed there in turn for ReleaseKeyLocked
        // to remove. Going from address 1 to 2, key 2 goes first, then key 1.
        reservedKey_ = key;
        ReleaseKeyLocked();
        if (oldKey && !sameKey) {
            reservedKey_ = oldKey;
            ReleaseKeyLocked();
        }
    };
    MPISqNode fresh = meiSqNodeCreate(controller_, Address);
    std::int32_t result = meiSqNodeValidate(fresh);
    // An invalid node ends the whole connection: the old node, the controller and the keys go, and
    // InitializeComPort is needed again.
    if (result != 0) {
        if (fresh)
            meiSqNodeDelete(fresh);
        DeleteNodeLocked();
        DeleteControllerLocked();
        releaseBoth();
        return UNABLE_TO_OPEN_COMM_PORT;
    }
    MPISqNodeInfo info;
    result = meiSqNodeInfo(fresh, &info);
    if (result == 0 && (info.nodeType >> 16) == kDriveNode) {
        DeleteNodeLocked();
        node_ = fresh;
        // The old key goes while the new one is already reserved. The new one is recorded
        // afterwards, because ReleaseKeyLocked empties reservedKey_.
        if (oldKey && !sameKey) {
            reservedKey_ = oldKey;
            ReleaseKeyLocked();
        }
        reservedKey_ = key;
        return INTERFACE_OK;
    }
    // The node is unreadable or of another kind. The controller stays open, so a later
    // SetDriveAddress can try another address without a new open.
    meiSqNodeDelete(fresh);
    DeleteNodeLocked();
    releaseBoth();
    return UNABLE_TO_OPEN_COMM_PORT;
}

std::int32_t CSynqNetInterface::CloseComPort()
{
    std::lock_guard guard(lock_);
    DeleteNodeLocked();
    DeleteControllerLocked();
    // Only the key this transport reserved; a refused release still closes.
    ReleaseKeyLocked();
    SelectCrcTableVariant(false);
    return INTERFACE_OK;
}

std::int32_t CSynqNetInterface::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    std::lock_guard guard(lock_);
    if (!ByteArray || ArraySize < kHeaderLength || ArraySize > kMaxMessageLength || !node_)
        return WRITE_MESSAGE_FAILED;
    // After 60 comes 64, which the mask turns into 0. The sequence advances even when the writes
    // below fail.
    sequence_ = static_cast<std::uint8_t>((sequence_ + 4) & kSequenceMask);
    std::uint8_t frame[kMaxFrameLength] = {};
    std::memcpy(frame, ByteArray, kHeaderLength);
    // The addition leaves the other bits alone as long as the caller passes bits 2 to 5 clear.
    frame[1] = static_cast<std::uint8_t>(ByteArray[1] + sequence_);
    // Computed after the sequence is added, since the checksum covers it; it is stored high byte
    // first between header and data.
    const std::uint16_t headerCrc = checksum_.Compute(frame, kHeaderLength);
    frame[5] = static_cast<std::uint8_t>(headerCrc >> 8);
    frame[6] = static_cast<std::uint8_t>(headerCrc);
    std::int32_t length = kHeaderLength + 2;
    // A message of 9 bytes has 4 of data: they fill frame bytes 7 to 10, their checksum 11 and 12,
    // and the length becomes 13. A header alone makes a frame of 7.
    if (ArraySize > kHeaderLength) {
        const std::int32_t data = ArraySize - kHeaderLength;
        std::memcpy(frame + 7, ByteArray + kHeaderLength, static_cast<std::size_t>(data));
        const std::uint16_t dataCrc = checksum_.Compute(frame + 7, data);
        frame[7 + data] = static_cast<std::uint8_t>(dataCrc >> 8);
        frame[8 + data] = static_cast<std::uint8_t>(dataCrc);
        length = ArraySize + 4;
    }
    std::int32_t result =
        korrelSerialWrite(node_, kTunnelFirst,
                          static_cast<std::uint32_t>(frame[0]) | static_cast<std::uint32_t>(frame[1]) << 8 |
                              static_cast<std::uint32_t>(frame[2]) << 16);
    // Of a 13-byte frame the first value took 3 bytes; the rest go as 4, 4 and 2, lowest byte
    // first. A failed write ends the loop.
    std::int32_t at = 3;
    while (result == 0 && at < length) {
        std::uint32_t value = 0;
        // The last value carries what is left: two bytes for a message of whole data words,
        // one or three for data of odd length, so that no byte of the frame stays behind.
        const std::int32_t take = length - at >= 4 ? 4 : length - at;
        for (std::int32_t i = 0; i < take; ++i)
            value |= static_cast<std::uint32_t>(frame[at + i]) << (8 * i);
        result = korrelSerialWrite(node_, kTunnelNext, value);
        at += take;
    }
    if (result != 0) {
        mpiMessage(result, nullptr);
        return WRITE_MESSAGE_FAILED;
    }
    return INTERFACE_OK;
}

std::int32_t CSynqNetInterface::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                             std::int32_t Capacity)
{
    std::lock_guard guard(lock_);
    if (!BtyeRead || !ByteArray || BytesToRead < kHeaderLength || BytesToRead > kMaxMessageLength ||
        BytesToRead > Capacity)
        return RX_MESSAGE_WRONG_SIZE;
    if (!node_)
        return READ_MESSAGE_FAILED;
    const std::int32_t checksumBytes = BytesToRead <= kHeaderLength ? 2 : 4;
    const std::int32_t frameLength = BytesToRead + checksumBytes;
    std::uint8_t frame[kMaxFrameLength] = {};
    std::int32_t result = INTERFACE_OK;
    bool failed = false;

    std::uint32_t value = 0;
    std::int32_t status = korrelSerialRead(node_, kTunnelFirst, &value);
    for (int i = 0; i < 3; ++i)
        frame[i] = static_cast<std::uint8_t>(value >> (8 * i));
    std::int32_t stored = 3;
    if (status != 0) {
        mpiMessage(status, nullptr);
        result = READ_MESSAGE_FAILED;
        failed = true;
    }
    // For 9 bytes expected the frame is 13 long: (13 - 3) / 4 = 2 full groups bring stored to 11,
    // and the read after the loop fetches the last two.
    const std::int32_t groups = (frameLength - 3) / 4;
    for (std::int32_t g = 0; g < groups; ++g) {
        value = 0;
        status = korrelSerialRead(node_, kTunnelNext, &value);
        if (status != 0) {
            mpiMessage(status, nullptr);
            result = READ_MESSAGE_FAILED;
            failed = true;
            continue;
        }
        for (int i = 0; i < 4; ++i)
            frame[stored++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    if (stored < frameLength && !failed) {
        value = 0;
        status = korrelSerialRead(node_, kTunnelNext, &value);
        if (status != 0) {
            mpiMessage(status, nullptr);
            result = READ_MESSAGE_FAILED;
        } else {
            frame[stored++] = static_cast<std::uint8_t>(value);
            frame[stored++] = static_cast<std::uint8_t>(value >> 8);
        }
    }
    const std::int32_t received = stored - checksumBytes;
    // A failed group stores nothing, so the count comes out short and RX_MESSAGE_WRONG_SIZE
    // replaces READ_MESSAGE_FAILED.
    if (received != BytesToRead) {
        result = RX_MESSAGE_WRONG_SIZE;
    } else {
        // Over the header and its checksum together an intact frame gives 0. A mismatch here only
        // sets the result; unless the data checksum fails too, the bytes are still copied out.
        if (checksum_.Compute(frame, kHeaderLength + 2) != 0)
            result = MESSAGE_CRC_FAILED;
        // A bad data checksum leaves the caller's buffer and count as they were.
        if (BytesToRead > kHeaderLength && checksum_.Compute(frame + 7, BytesToRead - kHeaderLength + 2) != 0)
            return MESSAGE_CRC_FAILED;
    }
    // The message: frame bytes 0-4, then the data without checksums.
    const std::int32_t count = received > 0 ? received : 0;
    std::memcpy(ByteArray, frame, static_cast<std::size_t>(count < kHeaderLength ? count : kHeaderLength));
    if (count > kHeaderLength)
        std::memcpy(ByteArray + kHeaderLength, frame + 7, static_cast<std::size_t>(count - kHeaderLength));
    *BtyeRead = count;
    // The answer must carry the sequence of the last SendByteArray. A mismatch, such as a late
    // answer to an earlier request, takes precedence over the result found so far.
    if (received == BytesToRead && (frame[1] & kSequenceMask) != sequence_)
        return MAX_INTERFACE_ERROR;
    return result;
}

}  // namespace synqnet_older
