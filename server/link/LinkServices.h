#pragma once
// What the communication manager needs of the parameter store: the request
// descriptor of an id, the image to send with a write, the size of a read's
// data, the unpacking of received data, and the change mark of a write that
// could not be sent. The store implements this interface; the manager never
// touches a parameter block itself.
//
// GetRequestDescriptor takes the store's lock inside; the packing, size and
// unpacking services run on the communication thread. The manager may call
// GetRequestDescriptor while it holds its queue lock, never the reverse.

#include <cstddef>
#include <cstdint>
#include <vector>

// The part of a parameter's request descriptor that the link uses.
struct LinkRequestDescriptor {
    std::uint32_t address = 0;   // serial index of the block; 0: the drive lacks the parameter
    std::uint32_t access = 0;    // bit 0 readable, bit 1 writable
    std::uint32_t subIndex = 0;  // 1-based field position; 0: not addressable
    std::uint32_t wireType = 0;  // wire type code of the parameter
    std::uint32_t memberType = 0;
    // The data of this parameter's messages hold a guard value shared with
    // the drive (access value, store and restore command words, mode guard
    // word): logs show those bytes masked.
    bool carriesGuardValue = false;
    // On a CAN link: the block travels whole at sub-index 1, and the
    // message goes to node 0 (every node) instead of the drive's.
    bool blockTransfer = false;
    bool reservedOption = false;
};

class ILinkServices {
public:
    virtual ~ILinkServices() = default;

    // `operation` 1 read, 0 write; chooses the read or write entry when a
    // block id is asked. The empty descriptor (address 0) when there is none.
    virtual LinkRequestDescriptor GetRequestDescriptor(std::uint8_t operation, std::uint32_t id) = 0;
    // Data bytes a serial read of `id` answers; 0 when there is no block.
    virtual std::uint32_t GetDataSize(std::uint32_t id) = 0;
    // The image a write of `id` sends; empty when there is no block.
    virtual std::vector<std::uint8_t> GetPackedBytes(std::uint32_t id) = 0;
    // Takes the data of a read's reply (without its header). Returns a
    // PARAMETER_ERRORS code: 0, or PARAMETER_DATA_CRC_FAILED (3) when a
    // protected block's checksum does not match.
    virtual std::int32_t UnpackReply(std::uint32_t id, const std::vector<std::uint8_t>& data, std::uint32_t option) = 0;
    // A write was refused while no drive is connected: the project now
    // differs from the drive (the two parameter-set change markers).
    virtual void MarkProjectChanged() = 0;

    // The raw message of parameter 0x610000: the bytes to send as they stand
    // (no header) and the length of the reply to wait for. False when the
    // store has no raw message block. A read's whole reply goes back
    // through UnpackReply (0x610000), which replaces the bytes.
    virtual bool GetTransmitMessage(std::vector<std::uint8_t>& /*body*/, std::int32_t& /*expectedLength*/)
    {
        return false;
    }

    // Services of the CAN link, which sends a block field by field.
    // The ids a request of `id` (with its no-read-back bit) sends one by
    // one; empty when there is no block.
    virtual std::vector<std::uint32_t> GetBlockIds(std::uint32_t /*id*/, std::uint8_t /*readFlag*/) { return {}; }
    // The data a CAN write of `id` sends.
    virtual std::vector<std::uint8_t> GetPackedBlockParts(std::uint32_t /*id*/) { return {}; }
    // The data bytes a CAN read of `id` answers.
    virtual std::uint32_t SumFieldSizes(std::uint32_t /*id*/) { return 0; }
    // Takes the data of a CAN read's answer; a PARAMETER_ERRORS code.
    virtual std::int32_t UnpackBlockReply(std::uint32_t /*id*/, const std::vector<std::uint8_t>& /*data*/,
                                          std::uint32_t /*option*/)
    {
        return 0;
    }
    // The value of a parameter the CAN bodies name (the COB-ID a point frame
    // goes to, a network-management command); false when there is none.
    virtual bool GetLinkValue(std::uint32_t /*id*/, std::int32_t* /*value*/) { return false; }

    // The point queue of the PVT spooler: `can` names the CAN link's queue,
    // else the serial-type links'. Each call takes the queue's own locks;
    // none waits. Without a store queue they report an empty, idle queue.
    virtual std::size_t PvtQueueSize(bool /*can*/) { return 0; }
    virtual bool PvtIsStarted(bool /*can*/) { return false; }
    virtual void PvtSetStarted(bool /*can*/, bool /*started*/) {}
    // Empties the waiting and the sent points (a motion that stopped).
    virtual void PvtClearQueues(bool /*can*/) {}
    virtual std::size_t PvtAppendRepeatedPoints(bool /*can*/, std::size_t /*room*/) { return 0; }
    virtual bool PvtCountPointsToEnd(bool /*can*/, std::size_t& /*count*/) { return false; }
    virtual void PvtPeekPoint(bool /*can*/, std::size_t /*n*/) {}
    virtual void PvtConsumePoints(bool /*can*/, std::size_t /*pointsInDrive*/, std::size_t /*n*/) {}
    virtual bool PvtIsFrontPointPending() { return false; }
    // The end point of a profile went out with a time and its closing
    // zero-time point has not been appended yet.
    virtual bool PvtIsClosingPointOwed(bool /*can*/) { return false; }

    // The answer of UnpackReplySince when the data were dropped.
    static constexpr std::int32_t kUnpackSkipped = -1;
    // A mark of the values callers have set so far; the engine takes it
    // when it sends a read.
    virtual std::uint64_t ChangeMark() { return 0; }
    // UnpackReply, unless a caller set a value of the id's block after
    // `mark` was taken: a read answer never undoes a later set (the data
    // are dropped and the answer is kUnpackSkipped). The test and the
    // unpacking are one step against the callers' sets.
    virtual std::int32_t UnpackReplySince(std::uint32_t id, const std::vector<std::uint8_t>& data, std::uint32_t option,
                                          std::uint64_t /*mark*/)
    {
        return UnpackReply(id, data, option);
    }
};
