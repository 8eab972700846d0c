#pragma once

#include <cstdint>
#include <vector>

#include "server/link/LinkServices.h"

class CDriveParameterStore;
class PvtPointQueue;

// The parameter store as its session's communication manager sees it: the
// request descriptor, size, packing and unpacking services and the change
// mark of a refused write, forwarded to the store. A descriptor also tells
// whether the data of the request hold one of the guard values shared with
// the drive (the access value, the store and restore command words, the
// operational mode's command word), so that logs can mask them.
class CStoreLinkServices : public ILinkServices {
public:
    explicit CStoreLinkServices(CDriveParameterStore& store) : store_(store) {}

    LinkRequestDescriptor GetRequestDescriptor(std::uint8_t operation, std::uint32_t id) override;
    std::uint32_t GetDataSize(std::uint32_t id) override;
    std::vector<std::uint8_t> GetPackedBytes(std::uint32_t id) override;
    std::int32_t UnpackReply(std::uint32_t id, const std::vector<std::uint8_t>& data, std::uint32_t option) override;
    void MarkProjectChanged() override;
    bool GetTransmitMessage(std::vector<std::uint8_t>& body, std::int32_t& expectedLength) override;
    std::uint64_t ChangeMark() override;
    std::int32_t UnpackReplySince(std::uint32_t id, const std::vector<std::uint8_t>& data, std::uint32_t option,
                                  std::uint64_t mark) override;

    std::vector<std::uint32_t> GetBlockIds(std::uint32_t id, std::uint8_t readFlag) override;
    std::vector<std::uint8_t> GetPackedBlockParts(std::uint32_t id) override;
    std::uint32_t SumFieldSizes(std::uint32_t id) override;
    std::int32_t UnpackBlockReply(std::uint32_t id, const std::vector<std::uint8_t>& data,
                                  std::uint32_t option) override;
    bool GetLinkValue(std::uint32_t id, std::int32_t* value) override;

    std::size_t PvtQueueSize(bool can) override;
    bool PvtIsStarted(bool can) override;
    void PvtSetStarted(bool can, bool started) override;
    void PvtClearQueues(bool can) override;
    std::size_t PvtAppendRepeatedPoints(bool can, std::size_t room) override;
    bool PvtCountPointsToEnd(bool can, std::size_t& count) override;
    void PvtPeekPoint(bool can, std::size_t n) override;
    void PvtConsumePoints(bool can, std::size_t pointsInDrive, std::size_t n) override;
    bool PvtIsFrontPointPending() override;
    bool PvtIsClosingPointOwed(bool can) override;

private:
    PvtPointQueue& PvtQueue(bool can);

    CDriveParameterStore& store_;
};
