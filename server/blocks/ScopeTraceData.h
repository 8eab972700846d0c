#pragma once

#include <cstdint>
#include <mutex>

#include "server/params/ParameterData.h"

// The oscilloscope recording as the drive sends it (structure index 0x04,
// read-only, never in projects). Up to feature level 46 the recording is
// read in word chunks (0x40003 to 0x40081) that go straight into the sample
// list; from level 47 it arrives as packets (0x40083 to 0x40089), each a
// 16-bit count n followed by n sample words, which go through the packet
// list into the sample list.
//
// The communication thread fills the lists while callers read and clear
// them, so every access to the lists, the unpacking of a reply included,
// holds the block's own lock (the innermost lock of the server).
class CScopeTraceData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40040000;
    static constexpr uint32_t kFirstChunkId = 0x40003;
    static constexpr uint32_t kLastChunkId = 0x40081;
    static constexpr uint32_t kFirstPacketId = 0x40083;
    static constexpr uint32_t kLastPacketId = 0x40089;

    CScopeTraceData();

    // A chunk id reads the little-endian sample word it stands for (result 1
    // when the sample list is shorter); other ids as the base reads them.
    int32_t GetRawValue(uint32_t id, uint32_t& value) override;
    int32_t UnpackValues(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units) override;
    int32_t UnpackBlockParts(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units) override;

    // The roll-mode block size.
    uint32_t GetItemCount() override;
    // Appends the samples of the packet list to the sample list.
    void OnDataReceived() override;

    // The first min(n, packet length) bytes of the packet list.
    ByteList GetSamples(uint32_t n);
    // The first n bytes of the sample list (fewer when it is shorter).
    ByteList CopyLeadingSamples(uint32_t n);
    // Drops the first n sample bytes (all for 0 or more than held), then
    // empties the packet list.
    void ClearSamples(uint32_t n);
    // Removes and returns the first min(n, held) sample bytes in one step,
    // then empties the packet list; n = 0 empties the sample list and
    // returns nothing. Bytes that arrive meanwhile stay behind the taken
    // ones, never dropped unread.
    ByteList TakeLeadingSamples(std::size_t n);
    uint32_t SampleByteCount();
    void SetRollModeBlockSize(uint32_t size);

    uint32_t traceState = 0;        // 0x40000
    uint32_t traceSampleCount = 0;  // 0x40001
    uint32_t thirdTraceWord = 0;    // 0x40002
    uint32_t traceWord = 0;         // 0x40082, from level 47
    ByteList sampleList;            // 0x40003 .. 0x40081
    ByteList packetList;            // 0x40083 .. 0x40089

private:
    std::recursive_mutex listLock;
    uint32_t rollModeBlockSize = 0;
};
