#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "server/params/LinkTypeSource.h"

// What the parameter store needs of its own session's link: the interface
// type (through ILinkTypeSource), queuing the reads that identify the drive
// and waiting for their replies, the polling interval that the library
// settings text carries, and the report of drive values it cannot use. The
// session implements it over its communication manager. The store calls it
// only while it holds none of its own locks, so the manager may take its
// queue lock inside.
class IStoreLink : public ILinkTypeSource {
public:
    // Queues an ordinary read of `id` (no ticket); false when refused (no
    // drive connected).
    virtual bool QueueParameterRead(uint32_t id) = 0;
    // Gives queued reads up to `limit` to be answered; the replies arrive in
    // the store through its unpacking on the communication thread.
    virtual void WaitForReplies(std::chrono::milliseconds limit) = 0;
    // The communication thread's polling interval in milliseconds.
    virtual void SetSpoolerPollingInterval(int32_t milliseconds) = 0;
    // Values the drive sent that the store could take but not use: `line`
    // goes into the communication log and (event, value) to the session's
    // error event.
    virtual void ReportDriveValueFault(int32_t event, int32_t value, const std::string& line) = 0;
    // A notice for the communication log alone (a project log not written).
    virtual void LogNotice(const std::string& line) = 0;
};
