/*
 * Carries drive messages through the serial tunnel of a motion-network node and keeps that node
 * reserved in the address registry while it is in use. InitializeComPort makes the registry object
 * once, then opens the controller, reserves the key and creates and checks the node, in that
 * order; SetDriveAddress moves an open controller to another node. SendByteArray advances
 * sequence_ and writes a frame, and GetByteArray reads the answer and compares its sequence with
 * the same field, so the two are called in pairs. Methods ending in Locked expect the caller to
 * hold lock_.
 */
#include "server/link/SynqNetTunnel.h"

#include <cstdio>
#include <cstring>

#include "platform/com/ComError.h"
#include "server/link/LogFolder.h"

namespace {

constexpr std::int32_t kTunnelFirst = 2;
constexpr std::int32_t kTunnelNext = 3;
constexpr std::uint8_t kSequenceMask = 0x3C;
constexpr std::uint32_t kDriveNode = 1;

// Turns an HRESULT into text, falling back to a numbered message when the system text starts with
// "Unknown error". In that case 0x80040205 becomes "IDispatch error #5", and a code outside the
// range 0x80040200 to 0x8004FFFF is printed in hexadecimal.
std::string FailureText(HRESULT hr)
{
    const auto code = static_cast<std::uint32_t>(hr);
    std::string text = qvx::com::HResultMessage(hr);
    if (text.rfind("Unknown error", 0) != 0)
        return text;
    char buffer[48];
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%u", static_cast<unsigned>(code - 0x80040200u));
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%X", static_cast<unsigned>(code));
    return buffer;
}

}  // namespace

CSynqNetTunnel::ErrorLog::ErrorLog() : file_(OpenExistingServerLog(kLogFileName)) {}

CSynqNetTunnel::ErrorLog::~ErrorLog()
{
    Close();
}

void CSynqNetTunnel::ErrorLog::Line(const std::string& text)
{
    // A null file means that there is no log to write to, and the line is dropped. The flush hands
    // each line on at once instead of leaving it in the buffer until the close.
    if (file_) {
        std::fprintf(file_, "%s\n", text.c_str());
        std::fflush(file_);
    }
}

void CSynqNetTunnel::ErrorLog::Close()
{
    if (file_)
        std::fclose(file_);
    // Clearing the pointer lets the destructor call Close again after an early Close, and turns
    // later Line calls into no-ops.
    file_ = nullptr;
}

CSynqNetTunnel::CSynqNetTunnel(const SynqNetNodeCalls& nodeCalls, RegistryFactory registryFactory)
    : nodeCalls_(nodeCalls),
      registryFactory_(std::move(registryFactory))
{
    driveAddress_ = kDefaultDriveAddress;
}

CSynqNetTunnel::~CSynqNetTunnel()
{
    // The node goes before the controller it was created on, and the key before the registry
    // object, because RemoveAddress is called through that object.
    std::lock_guard guard(lock_);
    DeleteNodeLocked();
    DeleteControllerLocked();
    if (registry_) {
        ReleaseKeyLocked();
        registry_->Release();
    }
}

std::int32_t CSynqNetTunnel::KeyLocked() const
{
    // The sum is made in unsigned arithmetic, where a large controller number wraps instead of
    // overflowing a signed value. Controller 1 with drive address 63 gives 65536 + 63 = 65599.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(controllerNumber_) * 65536u +
                                     static_cast<std::uint32_t>(driveAddress_));
}

std::optional<std::int32_t> CSynqNetTunnel::ReservedKey() const
{
    std::lock_guard guard(lock_);
    return reservedKey_;
}

std::int32_t CSynqNetTunnel::WriteMessage(std::int32_t, const std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CSynqNetTunnel::ReadMessage(std::int32_t, std::int32_t*, std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CSynqNetTunnel::GetBaudRate(std::int32_t* BaudRate)
{
    if (BaudRate)
        *BaudRate = 8;
    return INTERFACE_OK;
}

void CSynqNetTunnel::ReportRegistryFailure(const char* call, HRESULT hr, ErrorLog* log)
{
    // The server shows no windows: what would be a message box goes to standard error and
    // the error log.
    const std::string text = std::string("Ventrel Error: ") + call + ": " + FailureText(hr);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (log) {
        log->Line(text);
    } else {
        // Without a log from the caller, one is opened for this single line and closed at the end
        // of the block.
        ErrorLog own;
        own.Line(text);
    }
}

// Keeps one registry object for the life of the transport. registry_ is set only after the
// connection id has been obtained, so a failure leaves it null and the next open tries again from
// the start.
bool CSynqNetTunnel::EnsureRegistryLocked()
{
    if (registry_)
        return true;
    IVirtualPortsifter* created = nullptr;
    HRESULT hr = E_FAIL;
    try {
        hr = registryFactory_ ? registryFactory_(&created) : E_POINTER;
    } catch (...) {
        // An exception from the factory becomes an ordinary failure code, so it is reported below
        // like the others and does not leave the open half done.
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr) || !created) {
        ReportRegistryFailure("the address registry cannot be created", FAILED(hr) ? hr : E_POINTER, nullptr);
        return false;
    }
    INT id = 0;
    hr = created->GetConnectionId(&id);
    if (FAILED(hr)) {
        // The new object is not yet stored in registry_, so the destructor would not release it;
        // it has to be released here.
        created->Release();
        ReportRegistryFailure("GetConnectionId", hr, nullptr);
        return false;
    }
    registry_ = created;
    connectionId_ = id;
    return true;
}

bool CSynqNetTunnel::ReleaseKeyLocked()
{
    if (!reservedKey_)
        return true;
    const std::int32_t key = *reservedKey_;
    // The key is forgotten before the registry is asked, so even after a refusal it is not
    // released a second time. The caller learns of the refusal only through the result.
    reservedKey_.reset();
    const HRESULT hr = registry_ ? registry_->RemoveAddress(key) : E_POINTER;
    if (FAILED(hr)) {
        ReportRegistryFailure("RemoveAddress", hr, nullptr);
        return false;
    }
    return true;
}

void CSynqNetTunnel::DeleteNodeLocked()
{
    if (node_)
        nodeCalls_.remove(node_);
    // Clearing the handle makes a repeated call harmless and makes SendByteArray and GetByteArray
    // refuse to work until a new node is set.
    node_ = nullptr;
}

void CSynqNetTunnel::DeleteControllerLocked()
{
    if (controller_)
        mpiControlDelete(controller_);
    controller_ = nullptr;
    network_ = nullptr;  // belongs to the controller
}

// The common way out when a registry call fails. The failure is reported first, then node,
// controller and key are given up in that order, and the caller can return the result directly.
std::int32_t CSynqNetTunnel::AbandonLocked(const char* call, HRESULT hr, ErrorLog* log)
{
    ReportRegistryFailure(call, hr, log);
    DeleteNodeLocked();
    DeleteControllerLocked();
    ReleaseKeyLocked();
    return UNABLE_TO_OPEN_COMM_PORT;
}

std::int32_t CSynqNetTunnel::InitializeComPort()
{
    std::lock_guard guard(lock_);
    if (!EnsureRegistryLocked())
        return UNABLE_TO_OPEN_COMM_PORT;
    // An open port is opened anew; its key stays reserved until it is released below.
    DeleteNodeLocked();
    DeleteControllerLocked();

    ErrorLog log;
    const std::int32_t key = KeyLocked();
    // Only a failed info call leads to the second pass; the other outcomes return from inside the
    // loop. When the second pass fails in the same way, the loop ends and the open has failed.
    for (int pass = 1; pass <= 2; ++pass) {
        if (!OpenControllerLocked(log))
            return UNABLE_TO_OPEN_COMM_PORT;

        INT available = 0;
        // The controller is open by now, but no node is made until the registry has granted the
        // key, so a node held by another transport is not touched.
        HRESULT hr = registry_->IsAddressAvailable(key, connectionId_, &available);
        if (FAILED(hr))
            return AbandonLocked("IsAddressAvailable", hr, &log);
        if (!available) {
            DeleteControllerLocked();
            return NODE_UNAVAILABLE;
        }
        // This transport's earlier key (an open of the same transport again) goes first.
        if (reservedKey_ && !ReleaseKeyLocked())
            return AbandonLocked("RemoveAddress", E_FAIL, &log);
        hr = registry_->AddAddress(key, connectionId_);
        if (FAILED(hr))
            return AbandonLocked("AddAddress", hr, &log);
        // The key is recorded only after AddAddress succeeded, so that ReleaseKeyLocked does not
        // remove a key this transport was never given.
        reservedKey_ = key;

        node_ = nodeCalls_.create(controller_, network_, driveAddress_);
        std::int32_t result = nodeCalls_.validate(node_);
        if (result != 0) {
            log.Line(std::string("0 ") + mpiMessage(result, nullptr));
            DeleteNodeLocked();
            DeleteControllerLocked();
            ReleaseKeyLocked();
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        MPISqNodeInfo info;
        result = nodeCalls_.info(node_, &info);
        // The upper 16 bits of nodeType tell the kind of node and must equal kDriveNode:
        // 0x00010005 >> 16 is 1 and passes, 0x00020005 gives 2 and does not.
        if (result == 0 && (info.nodeType >> 16) == kDriveNode)
            return INTERFACE_OK;
        if (result == 0) {
            // Another kind of node: the controller stays open without one.
            log.Line(std::string("0 ") + mpiMessage(0, nullptr));
            DeleteNodeLocked();
            ReleaseKeyLocked();
            return UNABLE_TO_OPEN_COMM_PORT;
        }
        log.Line(std::string("0 ") + mpiMessage(result, nullptr));
        // Later Line calls on this log do nothing, but registry failures of the second pass still
        // reach standard error.
        log.Close();  // the second pass logs nothing
        DeleteNodeLocked();
        // The reset needs the handle, so it comes before the controller is deleted; the next pass
        // then opens it afresh. After the second pass there is no reset.
        if (pass == 1) {
            // Once more from the controller, with a reset one.
            mpiControlReset(controller_);
        }
        DeleteControllerLocked();
        // The next pass asks for the same key again, so it is given back first.
        ReleaseKeyLocked();
    }
    return UNABLE_TO_OPEN_COMM_PORT;
}

// Without an open controller the address is only stored and takes effect at the next open. With
// one, the new node is created and checked beside the old one, which is replaced only when the new
// node proves to be a drive.
std::int32_t CSynqNetTunnel::SetDriveAddress(std::int32_t Address)
{
    std::lock_guard guard(lock_);
    driveAddress_ = Address;
    if (!controller_)
        return INTERFACE_OK;
    const std::int32_t key = KeyLocked();
    INT available = 0;
    // registry_ is set whenever a controller is open, because InitializeComPort obtains the
    // registry before it opens the controller.
    HRESULT hr = registry_->IsAddressAvailable(key, connectionId_, &available);
    if (FAILED(hr))
        return AbandonLocked("IsAddressAvailable", hr, nullptr);
    if (!available)
        return NODE_UNAVAILABLE;
    const std::optional<std::int32_t> oldKey = reservedKey_;
    // Setting the current address again gives the key already held; it is then neither added a
    // second time nor released as the old one.
    const bool sameKey = oldKey && *oldKey == key;
    if (!sameKey) {
        hr = registry_->AddAddress(key, connectionId_);
        if (FAILED(hr))
            return AbandonLocked("AddAddress", hr, nullptr);
    }
    // Both keys are ours now; whatever happens below, at most the new one stays.
    auto releaseBoth = [&] {
        // ReleaseKeyLocked works on reservedKey_ alone, so each key is placed there in turn. With
        // the same key for old and new, one release is enough.
        reservedKey_ = key;
        ReleaseKeyLocked();
        if (oldKey && !sameKey) {
            reservedKey_ = oldKey;
            ReleaseKeyLocked();
        }
    };
    MPISqNode fresh = nodeCalls_.create(controller_, network_, Address);
    std::int32_t result = nodeCalls_.validate(fresh);
    if (result != 0) {
        mpiMessage(result, nullptr);
        if (fresh)
            nodeCalls_.remove(fresh);
        // A node that fails validation closes the whole port, the old node included. The
        // controller is deleted before the keys are released, so the nodes are gone when others
        // may reserve them.
        DeleteNodeLocked();
        DeleteControllerLocked();
        releaseBoth();
        return UNABLE_TO_OPEN_COMM_PORT;
    }
    MPISqNodeInfo info;
    result = nodeCalls_.info(fresh, &info);
    if (result == 0 && (info.nodeType >> 16) == kDriveNode) {
        // The old node is removed before its key is released, so that no other transport can
        // reserve it while this one still holds the node.
        DeleteNodeLocked();
        node_ = fresh;
        if (oldKey && !sameKey) {
            reservedKey_ = oldKey;
            ReleaseKeyLocked();
        }
        // ReleaseKeyLocked has just cleared reservedKey_, so the new key is recorded after it and
        // not before.
        reservedKey_ = key;
        return INTERFACE_OK;
    }
    mpiMessage(result, nullptr);
    nodeCalls_.remove(fresh);
    // Here the info call failed or the node is of another kind. The controller stays open without
    // a node, so a later SetDriveAddress can try another address.
    DeleteNodeLocked();
    releaseBoth();
    return UNABLE_TO_OPEN_COMM_PORT;
}

std::int32_t CSynqNetTunnel::CloseComPort()
{
    std::lock_guard guard(lock_);
    // The registry object and the connection id are kept for a later open; only the node, the
    // controller and the key are given up.
    DeleteNodeLocked();
    DeleteControllerLocked();
    // Only the key this transport reserved; a refused release still closes.
    ReleaseKeyLocked();
    SelectCrcTableVariant(false);
    return INTERFACE_OK;
}

std::int32_t CSynqNetTunnel::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    std::lock_guard guard(lock_);
    // The upper limit keeps the frame, four bytes longer than the message, inside the local
    // buffer; a message shorter than the header cannot be framed.
    if (!ByteArray || ArraySize < kHeaderLength || ArraySize > kMaxMessageLength || !node_)
        return WRITE_MESSAGE_FAILED;
    // The sequence steps through 4, 8, ..., 60 and then 0, since 64 & 0x3C is 0. It changes before
    // the write, so a failed send uses up a number too, and GetByteArray expects the value set
    // here.
    sequence_ = static_cast<std::uint8_t>((sequence_ + 4) & kSequenceMask);
    std::uint8_t frame[kMaxFrameLength] = {};
    frame[0] = ByteArray[0];
    // The sequence is added to the message byte, so it can be read back through the mask only when
    // bits 2-5 of that byte are zero.
    frame[1] = static_cast<std::uint8_t>(ByteArray[1] + sequence_);
    frame[2] = ByteArray[2];
    frame[3] = ByteArray[3];
    frame[4] = ByteArray[4];
    // The header checksum has to be computed after the sequence is in place, because it covers
    // that byte.
    const std::uint16_t headerCrc = checksum_.Compute(frame, 5);
    frame[5] = static_cast<std::uint8_t>(headerCrc >> 8);
    frame[6] = static_cast<std::uint8_t>(headerCrc);
    std::int32_t length = 7;
    if (ArraySize > kHeaderLength) {
        const std::int32_t data = ArraySize - kHeaderLength;
        std::memcpy(frame + 7, ByteArray + kHeaderLength, static_cast<std::size_t>(data));
        const std::uint16_t dataCrc = checksum_.Compute(frame + 7, data);
        frame[7 + data] = static_cast<std::uint8_t>(dataCrc >> 8);
        frame[8 + data] = static_cast<std::uint8_t>(dataCrc);
        // Two bytes of header checksum and two of data checksum are added: a message of 7 bytes
        // makes a frame of 11, sent as 3 + 4 + 4 bytes. A header alone makes 7, sent as 3 + 4.
        length = ArraySize + 4;
    }
    std::int32_t result =
        korrelSerialWrite(node_, kTunnelFirst,
                          static_cast<std::uint32_t>(frame[0]) | static_cast<std::uint32_t>(frame[1]) << 8 |
                              static_cast<std::uint32_t>(frame[2]) << 16);
    std::int32_t at = 3;
    // The first failed write stops the loop, and the rest of the frame is not sent.
    while (result == 0 && at < length) {
        std::uint32_t value = 0;
        // The last value carries what is left: two bytes for a message of whole data
        // words, one or three for a message of an odd data length.
        const std::int32_t take = length - at >= 4 ? 4 : length - at;
        // Bytes are packed lowest first, the order in which GetByteArray unpacks them.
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

std::int32_t CSynqNetTunnel::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                          std::int32_t Capacity)
{
    std::lock_guard guard(lock_);
    if (!BtyeRead || !ByteArray || BytesToRead < kHeaderLength || BytesToRead > kMaxMessageLength ||
        BytesToRead > Capacity)
        return RX_MESSAGE_WRONG_SIZE;
    if (!node_)
        return READ_MESSAGE_FAILED;
    // An answer of the header alone has one checksum, a longer one has two: 5 message bytes need a
    // frame of 7, and 9 need 13.
    const std::int32_t checksumBytes = BytesToRead <= kHeaderLength ? 2 : 4;
    const std::int32_t frameLength = BytesToRead + checksumBytes;
    std::uint8_t frame[kMaxFrameLength] = {};
    std::int32_t result = INTERFACE_OK;
    bool failed = false;

    std::uint32_t value = 0;
    std::int32_t status = korrelSerialRead(node_, kTunnelFirst, &value);
    for (int i = 0; i < 3; ++i)
        frame[i] = static_cast<std::uint8_t>(value >> (8 * i));
    // The first three places count as filled even when the read failed; the failure is kept in
    // result and failed.
    std::int32_t stored = 3;
    if (status != 0) {
        mpiMessage(status, nullptr);
        result = READ_MESSAGE_FAILED;
        failed = true;
    }
    // For a frame of 13 bytes this gives (13 - 3) / 4 = 2 full values, which fill it up to 11, and
    // the last two bytes come from one more read below. A frame of 11 is complete after the two
    // values.
    const std::int32_t groups = (frameLength - 3) / 4;
    for (std::int32_t g = 0; g < groups; ++g) {
        value = 0;
        status = korrelSerialRead(node_, kTunnelNext, &value);
        if (status != 0) {
            mpiMessage(status, nullptr);
            result = READ_MESSAGE_FAILED;
            failed = true;
            // The remaining values are still read after a failure. The failed one stores nothing,
            // so later bytes move up and the count ends short.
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
    // A failed read after the first leaves stored short, so its result is replaced by
    // RX_MESSAGE_WRONG_SIZE below. The difference can be negative, 3 - 4 = -1 when only the first
    // value was stored, and is raised to 0 before the copy.
    const std::int32_t received = stored - checksumBytes;
    if (received != BytesToRead) {
        result = RX_MESSAGE_WRONG_SIZE;
    } else {
        if (checksum_.Compute(frame, 7) != 0)
            result = MESSAGE_CRC_FAILED;
        // A wrong data checksum returns before anything is written to the caller's buffer or
        // count, whereas a wrong header checksum is only noted and the bytes are still handed
        // over.
        if (BytesToRead > kHeaderLength && checksum_.Compute(frame + 7, BytesToRead - kHeaderLength + 2) != 0)
            return MESSAGE_CRC_FAILED;
    }
    // The message: frame bytes 0-4, then the data without checksums.
    const std::int32_t count = received > 0 ? received : 0;
    std::memcpy(ByteArray, frame, static_cast<std::size_t>(count < kHeaderLength ? count : kHeaderLength));
    if (count > kHeaderLength)
        std::memcpy(ByteArray + kHeaderLength, frame + 7, static_cast<std::size_t>(count - kHeaderLength));
    *BtyeRead = count;
    // The sequence is compared last and only for an answer of the expected size. A mismatch
    // replaces the result so far, and the message has already been copied out.
    if (received == BytesToRead && (frame[1] & kSequenceMask) != sequence_)
        return MAX_INTERFACE_ERROR;
    return result;
}
