#pragma once
// The session's link as its parameter store and the amplifier enable block
// see it: the interface type, the reads that identify the drive with a
// bounded wait for their answers, the spooler polling interval, and the
// write request that carries each queued control word. All of it goes
// through the session's own communication manager.

#include <chrono>
#include <cstdint>

#include "server/blocks/ControlWordRequests.h"
#include "server/store/StoreLink.h"

class CCommunicationManager;

class CSessionStoreLink : public IStoreLink, public IControlWordRequests {
public:
    explicit CSessionStoreLink(CCommunicationManager& manager) : manager_(manager) {}

    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override;
    bool QueueParameterRead(uint32_t id) override;
    // Returns once the queue is empty and nothing is in flight, or when
    // `limit` has passed.
    void WaitForReplies(std::chrono::milliseconds limit) override;
    void SetSpoolerPollingInterval(int32_t milliseconds) override;
    // The line goes into the communication log, the event to the session.
    void ReportDriveValueFault(int32_t event, int32_t value, const std::string& line) override;
    void LogNotice(const std::string& line) override;

    uint32_t QueueControlWordWrite(uint32_t code, bool verified) override;

private:
    CCommunicationManager& manager_;
};
