/*
 * Passes the requests of the parameter store and the control word block on to the session's
 * communication manager, mostly one call for one call. The polling interval is the exception and
 * goes to a free function.
 */
#include "server/session/SessionStoreLink.h"

#include "server/link/CommunicationManager.h"

PELLIX_COMMUNICATION_INTERFACES CSessionStoreLink::GetLinkInterfaceType() const
{
    return static_cast<PELLIX_COMMUNICATION_INTERFACES>(manager_.GetInterfaceType());
}

bool CSessionStoreLink::QueueParameterRead(uint32_t id)
{
    return manager_.QueueRead(id);
}

void CSessionStoreLink::WaitForReplies(std::chrono::milliseconds limit)
{
    manager_.WaitForIdle(limit);
}

// The leading :: in the body selects the free function. Without it the method would call itself
// without end.
void CSessionStoreLink::SetSpoolerPollingInterval(int32_t milliseconds)
{
    ::SetSpoolerPollingInterval(milliseconds);
}

void CSessionStoreLink::ReportDriveValueFault(int32_t event, int32_t value, const std::string& line)
{
    // Logged first, so the line is already in the log when a handler of the event runs.
    manager_.LogText(line);
    manager_.RaiseErrorEvent(event, value);
}

void CSessionStoreLink::LogNotice(const std::string& line)
{
    manager_.LogText(line);
}

uint32_t CSessionStoreLink::QueueControlWordWrite(uint32_t code, bool verified)
{
    // A verified write returns the manager's own number, while a plain one has none and returns 1
    // for queued or 0 for refused. A plain 1 is therefore not a ticket.
    if (verified)
        return manager_.QueueVerifiedWrite(code);
    return manager_.QueueWrite(code) ? 1 : 0;
}
