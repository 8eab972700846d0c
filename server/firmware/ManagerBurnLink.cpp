/*
 * Passes the firmware engine's link calls on to the communication manager, or to the free link
 * functions that take the selector. Most results go back unchanged; the block transfers turn an
 * integer result into a bool, and the interface type has a second source when the selector gives
 * none. No state is kept here, so any order of calls that matters is set by the manager and the
 * selector's link.
 */
#include "server/firmware/ManagerBurnLink.h"

#include "server/link/CommunicationManager.h"
#include "server/link/InterfaceSelector.h"

bool CManagerBurnLink::IsConnected()
{
    return manager_.IsConnected();
}

bool CManagerBurnLink::QueueRead(uint32_t code)
{
    return manager_.QueueRead(code);
}

bool CManagerBurnLink::QueueWrite(uint32_t code)
{
    return manager_.QueueWrite(code);
}

uint32_t CManagerBurnLink::QueueVerifiedRead(uint32_t code)
{
    return manager_.QueueVerifiedRead(code);
}

uint32_t CManagerBurnLink::QueueVerifiedWrite(uint32_t code)
{
    return manager_.QueueVerifiedWrite(code);
}

bool CManagerBurnLink::TakeTicketStatus(uint32_t ticket, int32_t* status)
{
    return manager_.TakeTicketStatus(ticket, status);
}

void CManagerBurnLink::SetNormalTimeOut()
{
    manager_.SetNormalTimeOut();
}

void CManagerBurnLink::ExtendTimeOut()
{
    manager_.ExtendTimeOut();
}

std::string CManagerBurnLink::GetBaudRate()
{
    return manager_.GetBaudRate();
}

void CManagerBurnLink::AttemptToConnect()
{
    manager_.AttemptToConnect();
}

void CManagerBurnLink::DrainQueue()
{
    manager_.DrainQueue();
}

bool CManagerBurnLink::ReadAllBlocksFromDrive()
{
    // Only the result 1 becomes true; every other value, nonzero ones included, counts as a failed
    // read.
    return manager_.ReadAllBlocksFromDrive() == 1;
}

bool CManagerBurnLink::WriteProjectBlocks(const std::string& firmwareText)
{
    // The project was read from this very drive before the update: no board
    // compatibility test.
    return manager_.WriteProjectBlocks(false, firmwareText) == 1;
}

int32_t CManagerBurnLink::GetLinkInterfaceType()
{
    int32_t type = 0;
    // The leading :: is needed, since the bare name would find this member and not the free
    // function. type counts only when the call returns 0; otherwise the manager supplies the
    // answer.
    if (::GetLinkInterfaceType(selector_, &type) != 0)
        return manager_.GetInterfaceType();
    return type;
}

void CManagerBurnLink::OpenLinkPort()
{
    ::OpenLinkPort(selector_);
}

void CManagerBurnLink::PurgeLinkRxQueue()
{
    ::PurgeLinkRxQueue(selector_);
}

void CManagerBurnLink::RestoreLinkRxTimeOut()
{
    ::SetLinkRxTimeOut(selector_, CCommunicationManager::kNormalTimeOut);
}
