/*
 * Maps the can* calls onto CanChannel objects through one process-wide table of handles. Opening a
 * channel picks its backend from the folder setting and enters it in the table; later calls look
 * the handle up and forward to the channel. The table's lock is released before the forwarded
 * call, so a long wait on one handle does not hold up the others. The shared_ptr from the lookup
 * keeps the channel alive if another thread closes the handle meanwhile.
 */
#include "platform/can/CanLib.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/can/CanChannel.h"
#include "platform/can/SocketCanBackend.h"
#include "platform/can/VirtualCanBus.h"

namespace {

using qvx::can::CanChannel;

// The lock guards all the other fields. nextHandle only grows, so an old handle cannot reach a
// channel opened later.
struct Library {
    std::mutex lock;
    bool folderChosen = false;  // by SetVirtualCanFolder, over the environment
    std::string folder;
    std::map<canHandle, std::shared_ptr<CanChannel>> channels;
    canHandle nextHandle = 0;
};

Library& TheLibrary()
{
    // Built at the first call, which the language makes safe against several threads arriving at
    // once.
    static Library library;
    return library;
}

std::shared_ptr<CanChannel> Find(canHandle handle)
{
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    const auto found = library.channels.find(handle);
    return found == library.channels.end() ? nullptr : found->second;
}

}  // namespace

// The predefined constants are negative, so they cannot clash with a plain rate: -2 gives 500000,
// 250000 gives itself, and 0, -20 and 1000001 give 0.
std::int32_t CanBitRateOf(std::int32_t freq)
{
    switch (freq) {
    case canBITRATE_1M:
        return 1000000;
    case canBITRATE_500K:
        return 500000;
    case canBITRATE_250K:
        return 250000;
    case canBITRATE_125K:
        return 125000;
    case canBITRATE_100K:
        return 100000;
    case canBITRATE_62K:
        return 62500;
    case canBITRATE_50K:
        return 50000;
    case canBITRATE_83K:
        return 83333;
    case canBITRATE_10K:
        return 10000;
    default:
        return freq > 0 && freq <= 1000000 ? freq : 0;
    }
}

void canInitializeLibrary()
{
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    // A folder set by call wins in either order of the two calls.
    if (library.folderChosen)
        return;
    const char* folder = std::getenv("QVX_VIRTUAL_CAN_DIR");
    // getenv answers null for an unset variable, and a std::string must not be assigned from null.
    library.folder = folder != nullptr ? folder : "";
}

canHandle canOpenChannel(std::int32_t channel, std::int32_t /*flags*/)
{
    if (channel < 0)
        return canERR_NOTFOUND;
    Library& library = TheLibrary();
    std::string folder;
    {
        std::lock_guard guard(library.lock);
        // Copied so that the backend is built without the lock; a later change of folder does not
        // touch this channel.
        folder = library.folder;
    }
    std::unique_ptr<qvx::can::CanBackend> backend;
    try {
        if (!folder.empty()) {
            backend = std::make_unique<qvx::can::VirtualCanBus>(folder, channel);
        } else {
            auto socketCan = std::make_unique<qvx::can::SocketCanBackend>("can" + std::to_string(channel));
            // A missing interface is reported at open, not first at canBusOn; channel 0 looks for
            // "can0".
            if (!socketCan->Exists())
                return canERR_NOTFOUND;
            backend = std::move(socketCan);
        }
        auto opened = std::make_shared<CanChannel>(std::move(backend));
        std::lock_guard guard(library.lock);
        // Numbers are not reused, so they can run out; INT32_MAX itself is not given out.
        if (library.nextHandle == INT32_MAX)
            return canERR_NOCHANNELS;
        const canHandle handle = library.nextHandle++;
        library.channels.emplace(handle, std::move(opened));
        return handle;
    } catch (...) {
        // A failed allocation, or any other exception while the channel is built or entered,
        // becomes a status for the caller.
        return canERR_HARDWARE;
    }
}

canStatus canSetBusParams(canHandle handle, std::int32_t freq, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t)
{
    // Only freq has an effect; the timing arguments are unnamed and ignored.
    const auto channel = Find(handle);
    return channel ? channel->SetBusParams(freq) : canERR_INVHANDLE;
}

canStatus canBusOn(canHandle handle)
{
    const auto channel = Find(handle);
    return channel ? channel->BusOn() : canERR_INVHANDLE;
}

canStatus canBusOff(canHandle handle)
{
    const auto channel = Find(handle);
    return channel ? channel->BusOff() : canERR_INVHANDLE;
}

canStatus canClose(canHandle handle)
{
    std::shared_ptr<CanChannel> channel;
    {
        Library& library = TheLibrary();
        std::lock_guard guard(library.lock);
        const auto found = library.channels.find(handle);
        if (found == library.channels.end())
            return canERR_INVHANDLE;
        // Once the entry is gone, new calls get canERR_INVHANDLE. BusOff follows outside the
        // table's lock because it joins the receiver thread, which would block calls on every
        // handle.
        channel = std::move(found->second);
        library.channels.erase(found);
    }
    // Bus off now; the channel goes when the last call in progress on it ends.
    channel->BusOff();
    return canOK;
}

canStatus canWriteWait(canHandle handle, std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag,
                       std::uint32_t timeout)
{
    const auto channel = Find(handle);
    return channel ? channel->Write(id, msg, dlc, flag, timeout) : canERR_INVHANDLE;
}

canStatus canReadSyncSpecific(canHandle handle, std::int32_t id, std::uint32_t timeout)
{
    const auto channel = Find(handle);
    return channel ? channel->ReadSyncSpecific(id, timeout) : canERR_INVHANDLE;
}

canStatus canReadSpecific(canHandle handle, std::int32_t id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                          std::uint32_t* time)
{
    const auto channel = Find(handle);
    return channel ? channel->ReadSpecific(id, msg, dlc, flag, time) : canERR_INVHANDLE;
}

canStatus canReadWait(canHandle handle, std::int32_t* id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                      std::uint32_t* time, std::uint32_t timeout)
{
    const auto channel = Find(handle);
    // A canClose during the wait does not end it: the call returns with a frame or at its timeout.
    return channel ? channel->ReadWait(id, msg, dlc, flag, time, timeout) : canERR_INVHANDLE;
}

namespace qvx::can {

void SetVirtualCanFolder(const std::string& folder)
{
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    // Set for an empty path too, so that canInitializeLibrary cannot put the environment's folder
    // back.
    library.folderChosen = true;
    library.folder = folder;
}

std::string VirtualCanFolder()
{
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    return library.folder;
}

void SetVirtualCanPaced(bool on)
{
    // One switch for the whole process, read at each send, so channels already open follow it too.
    VirtualCanBus::SetPaced(on);
}

}  // namespace qvx::can
