/*
 * Calls that move data fail at once, while the getters for baud rate and time-outs succeed, so a
 * successful getter is no sign of a working link.
 */
#include "server/link/PowerLinkInterface.h"

CPowerLinkInterface::CPowerLinkInterface() = default;

CPowerLinkInterface::~CPowerLinkInterface() = default;

std::int32_t CPowerLinkInterface::WriteMessage(std::int32_t, const std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

// Neither the size nor the buffer is written, so after this answer they hold whatever the caller
// put there.
std::int32_t CPowerLinkInterface::ReadMessage(std::int32_t, std::int32_t*, std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CPowerLinkInterface::GetBaudRate(std::int32_t* BaudRate)
{
    *BaudRate = 1;
    return INTERFACE_OK;
}

// Nothing ever sets the placeholder's time-outs: both read 0.
std::int32_t CPowerLinkInterface::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = rxTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CPowerLinkInterface::GetTxTimeout(std::int32_t* TxTimeOut)
{
    std::lock_guard guard(lock_);
    *TxTimeOut = txTimeOut_;
    return INTERFACE_OK;
}

std::int32_t CPowerLinkInterface::SendByteArray(std::int32_t, const std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

// The count is zeroed before the failure is returned, so a caller looking only at it sees no
// bytes.
std::int32_t CPowerLinkInterface::GetByteArray(std::int32_t, std::int32_t* BtyeRead, std::uint8_t*, std::int32_t)
{
    *BtyeRead = 0;
    return FUNCTION_NOT_AVAILABLE;
}
