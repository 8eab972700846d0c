/*
 * Binds one communication manager and one interface selector to the IFirmwareBurnLink interface,
 * so that the engine can run an update knowing neither of them. Both are fixed at construction and
 * merely referred to.
 */
#pragma once
// The firmware engine's link over its own session's communication manager
// and interface selector (never the module's newest ones).

#include "server/firmware/FirmwareBurnLink.h"

class CCommunicationManager;
class CInterfaceSelector;

class CManagerBurnLink : public IFirmwareBurnLink {
public:
    CManagerBurnLink(CCommunicationManager& manager, CInterfaceSelector* selector)
        : manager_(manager),
          selector_(selector)
    {
    }

    bool IsConnected() override;
    bool QueueRead(uint32_t code) override;
    bool QueueWrite(uint32_t code) override;
    uint32_t QueueVerifiedRead(uint32_t code) override;
    uint32_t QueueVerifiedWrite(uint32_t code) override;
    bool TakeTicketStatus(uint32_t ticket, int32_t* status) override;
    void SetNormalTimeOut() override;
    void ExtendTimeOut() override;
    std::string GetBaudRate() override;
    void AttemptToConnect() override;
    void DrainQueue() override;
    bool ReadAllBlocksFromDrive() override;
    bool WriteProjectBlocks(const std::string& firmwareText) override;
    int32_t GetLinkInterfaceType() override;
    void OpenLinkPort() override;
    void PurgeLinkRxQueue() override;
    void RestoreLinkRxTimeOut() override;

private:
    // Not owned: the manager must outlive this object, as nearly every call goes through the
    // reference.
    CCommunicationManager& manager_;
    // Not owned either, and handed to the free link functions without a check for null.
    CInterfaceSelector* selector_;
};
