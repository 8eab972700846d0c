#pragma once
// What the firmware engine needs of its session's drive link: the request
// queue and its tickets, the reply time-outs, the connection probe and the
// whole-project transfers of the communication manager, and the few port
// services of the interface selector. The session gives the engine one over
// its own manager (CManagerBurnLink); tests give one of their own.
//
// Every call comes from the engine's worker or from the thread that starts
// an update, never with a lock of the engine held.

#include <cstdint>
#include <string>

class IFirmwareBurnLink {
public:
    // Option bit of a request code: queue it even when an equal request is
    // already waiting.
    static constexpr uint32_t kForce = 1u << 28;

    virtual ~IFirmwareBurnLink() = default;

    virtual bool IsConnected() = 0;
    // Plain requests: true when queued.
    virtual bool QueueRead(uint32_t code) = 0;
    virtual bool QueueWrite(uint32_t code) = 0;
    // Verified requests: the ticket, 0 when nothing was queued.
    virtual uint32_t QueueVerifiedRead(uint32_t code) = 0;
    virtual uint32_t QueueVerifiedWrite(uint32_t code) = 0;
    // The ticket's status when it has ended (the ticket is then forgotten).
    virtual bool TakeTicketStatus(uint32_t ticket, int32_t* status) = 0;

    virtual void SetNormalTimeOut() = 0;
    virtual void ExtendTimeOut() = 0;
    virtual std::string GetBaudRate() = 0;
    // One connection probe; IsConnected tells the result.
    virtual void AttemptToConnect() = 0;
    // Lets the work in flight end and closes the port.
    virtual void DrainQueue() = 0;
    // Every project block from the drive into the store: true when done.
    virtual bool ReadAllBlocksFromDrive() = 0;
    // Every project block from the store into the drive: true when every
    // block was accepted.
    virtual bool WriteProjectBlocks(const std::string& firmwareText) = 0;

    // The interface type of the link (PELLIX_COMMUNICATION_INTERFACES).
    virtual int32_t GetLinkInterfaceType() = 0;
    virtual void OpenLinkPort() = 0;
    virtual void PurgeLinkRxQueue() = 0;
    // The transport's receive time-out back to the manager's normal value.
    virtual void RestoreLinkRxTimeOut() = 0;
};
