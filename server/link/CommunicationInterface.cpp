/*
 * Gives transports a common base whose operations succeed without doing anything, so that a
 * transport overrides just what its link supports. These defaults leave output arguments
 * untouched: a caller has to initialise them, since INTERFACE_OK does not prove that a value was
 * delivered. Real work is done only for the drive address, kept under the lock that derived
 * transports share, and in CopyRates, which they use to hand out their rate lists.
 */
#include "server/link/CommunicationInterface.h"

#include <algorithm>

CCommunicationInterface::CCommunicationInterface() = default;

CCommunicationInterface::~CCommunicationInterface() = default;

std::int32_t CCommunicationInterface::GetDriveAddress(std::int32_t* Address)
{
    std::lock_guard guard(lock_);
    *Address = driveAddress_;
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::SetDriveAddress(std::int32_t Address)
{
    std::lock_guard guard(lock_);
    // Stored as given, without a range check.
    driveAddress_ = Address;
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::WriteMessage(std::int32_t, const std::uint8_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::ReadMessage(std::int32_t, std::int32_t*, std::uint8_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::CloseComPort()
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetSupportedBaudRates(std::int32_t*, std::int32_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetComPort(std::string*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::PurgeTxQueue()
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetBaudRate(std::int32_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::SetBaudRate(std::int32_t)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::InitializeComPort()
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::SetComPort(const std::string&)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetRxTimeOut(std::int32_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::SetRxTimeOut(std::int32_t)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetTxTimeout(std::int32_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::SetTxTimeOut(std::int32_t)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::SendByteArray(std::int32_t, const std::uint8_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetByteArray(std::int32_t, std::int32_t*, std::uint8_t*, std::int32_t)
{
    return INTERFACE_OK;
}

// CCanInterface does not override this, so a purge on a CAN link removes no frames; its SDO
// transfers discard stale answers themselves.
std::int32_t CCommunicationInterface::PurgeRxQueue()
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::GetNetworkDevices(std::int32_t, std::int32_t*, std::uint32_t*)
{
    return INTERFACE_OK;
}

std::int32_t CCommunicationInterface::InitializeComPortByID(std::uint32_t)
{
    return INTERFACE_OK;
}

// count is the room in out on entry and the number of rates copied on return. It takes no lock
// itself; CCanInterface calls it with the lock held.
std::int32_t CCommunicationInterface::CopyRates(const std::vector<std::int32_t>& rates, std::int32_t* count,
                                                std::int32_t* out)
{
    // A negative room counts as 0, so nothing is written to out. With eight rates and room for
    // three, the first three are copied, count stays 3 and the result is UNINITIALIZED_POINTER.
    const std::int32_t room = std::max<std::int32_t>(*count, 0);
    const std::int32_t n = std::min<std::int32_t>(room, static_cast<std::int32_t>(rates.size()));
    std::copy_n(rates.begin(), n, out);
    *count = n;
    // Too little room: the caller learns that the list was cut.
    return n == static_cast<std::int32_t>(rates.size()) ? INTERFACE_OK : UNINITIALIZED_POINTER;
}
