#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/blocks/ScopeTraceData.h"

#include "CanLinkLevels.h"

namespace {
namespace scope_trace_data_test {

const UnitScalingTable kNoUnits;

TEST(ScopeTraceData, PacketsMoveTheirCountedSamplesIntoTheSampleList)
{
    CScopeTraceData trace;
    trace.ApplySectionLayout(47, true);
    // The reply brings the trace word, then a packet of 3 words of which
    // only 4 bytes are present: those 4 bytes are appended.
    const ByteList shortPacket = {0x03, 0x00, 1, 2, 3, 4};
    ByteList reply = {0x05, 0x00, 0x09, 0x00};
    reply.insert(reply.end(), shortPacket.begin(), shortPacket.end());
    ASSERT_EQ(trace.UnpackValues(reply, 0x40083, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(trace.traceWord, 0x00090005u);
    EXPECT_EQ(trace.CopyLeadingSamples(100), (ByteList{1, 2, 3, 4}));
    EXPECT_EQ(trace.GetSamples(100), shortPacket);
    EXPECT_EQ(trace.GetSamples(3), (ByteList{0x03, 0x00, 1}));

    uint32_t word = 0;
    EXPECT_EQ(trace.GetRawValue(0x40004, word), kBlockOk);
    EXPECT_EQ(word, 0x0403u);
    EXPECT_EQ(trace.GetRawValue(0x40005, word), kBlockUnsuitable);

    trace.ClearSamples(1);
    EXPECT_EQ(trace.CopyLeadingSamples(100), (ByteList{2, 3, 4}));
    EXPECT_TRUE(trace.GetSamples(100).empty());
    trace.ClearSamples(0);
    EXPECT_EQ(trace.SampleByteCount(), 0u);
}

TEST(ScopeTraceData, LayoutsOfWordChunksAndOfPackets)
{
    CScopeTraceData trace;
    trace.ApplySectionLayout(1, true);
    EXPECT_EQ(trace.FieldList().size(), 130u);  // three words and 127 chunks
    EXPECT_EQ(trace.Entries().at(0x40081).subIndex, 130u);
    EXPECT_EQ(trace.ReadEntryId(), 0x40081u);
    trace.ApplySectionLayout(47, true);
    EXPECT_EQ(trace.Entries().at(0x40085).subIndex, 6u);
    EXPECT_EQ(trace.Entries().at(0x40085).binding.wireType, 27u);
    EXPECT_EQ(trace.ReadEntryId(), 0x40089u);
    EXPECT_EQ(trace.WriteEntryId(), 0u);
}

// A packet read counts the same bytes on either link: the serial image of
// the trace word and every packet up to this one, and the CAN size of the
// packet's wire type, which counts the same.
TEST(ScopeTraceData, PacketSizesAgreeOnSerialAndCan)
{
    struct Case {
        uint32_t id;
        uint32_t size;
    };
    const Case cases[] = {
        {0x40083, 56}, {0x40084, 112}, {0x40086, 210}, {0x40087, 308}, {0x40085, 364}, {0x40088, 406}, {0x40089, 510},
    };
    for (const bool overCan : {false, true}) {
        CScopeTraceData trace;
        const FixedLinkType can(CAN_KVASER);
        trace.ApplySectionLayout(47, false, overCan ? &can : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.id << (overCan ? " CAN" : " serial"));
            EXPECT_EQ(trace.GetDataSize(c.id), c.size);
            EXPECT_EQ(trace.SumFieldSizes(c.id), c.size);
        }
    }
}

// The lists of the block as one table: what a received packet appends,
// what a clear leaves, what the packet list hands out, what a chunk id reads.
TEST(ScopeTraceData, ListOperations)
{
    struct Case {
        const char* name;
        ByteList samples;  // the sample list before
        ByteList packet;   // a packet received (empty: none)
        std::function<void(CScopeTraceData&)> act;
        ByteList samplesAfter;
        ByteList packetAfter;
    };
    const auto none = [](CScopeTraceData&) {};
    const std::vector<Case> cases = {
        {"count 3 with 6 bytes behind appends them",
         {9},
         {3, 0, 1, 2, 3, 4, 5, 6},
         none,
         {9, 1, 2, 3, 4, 5, 6},
         {3, 0, 1, 2, 3, 4, 5, 6}},
        {"count 0 appends nothing", {9}, {0, 0}, none, {9}, {0, 0}},
        {"a count beyond the bytes appends only those", {}, {200, 0, 1, 2, 3}, none, {1, 2, 3}, {200, 0, 1, 2, 3}},
        {"clear 5 on 3 bytes empties", {1, 2, 3}, {}, [](CScopeTraceData& t) { t.ClearSamples(5); }, {}, {}},
        {"clear 2 on 6 bytes leaves the last 4",
         {1, 2, 3, 4, 5, 6},
         {},
         [](CScopeTraceData& t) { t.ClearSamples(2); },
         {3, 4, 5, 6},
         {}},
        {"clear also empties the packet list",
         {},
         {1, 0, 7, 8},
         [](CScopeTraceData& t) { t.ClearSamples(1); },
         {8},
         {}},
        {"take 4 of 6 leaves 2",
         {1, 2, 3, 4, 5, 6},
         {},
         [](CScopeTraceData& t) {
             EXPECT_EQ(t.TakeLeadingSamples(4), (ByteList{1, 2, 3, 4}));
         },
         {5, 6},
         {}},
        {"take 100 of 3 takes 3",
         {1, 2, 3},
         {},
         [](CScopeTraceData& t) {
             EXPECT_EQ(t.TakeLeadingSamples(100), (ByteList{1, 2, 3}));
         },
         {},
         {}},
        {"take 0 empties",
         {1, 2, 3},
         {},
         [](CScopeTraceData& t) { EXPECT_TRUE(t.TakeLeadingSamples(0).empty()); },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScopeTraceData trace;
        trace.ApplySectionLayout(47, true);
        trace.sampleList = c.samples;
        if (!c.packet.empty()) {
            ByteList reply = {0, 0, 0, 0};  // the trace word
            reply.insert(reply.end(), c.packet.begin(), c.packet.end());
            ASSERT_EQ(trace.UnpackValues(reply, 0x40089, 0, kNoUnits), kBlockOk);
        }
        c.act(trace);
        EXPECT_EQ(trace.CopyLeadingSamples(1000), c.samplesAfter);
        EXPECT_EQ(trace.SampleByteCount(), c.samplesAfter.size());
        EXPECT_EQ(trace.GetSamples(1000), c.packetAfter);
    }

    // GetSamples hands out at most the packet's bytes.
    CScopeTraceData trace;
    trace.ApplySectionLayout(47, true);
    const ByteList packet = {5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ByteList reply = {0, 0, 0, 0};
    reply.insert(reply.end(), packet.begin(), packet.end());
    ASSERT_EQ(trace.UnpackValues(reply, 0x40083, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(trace.GetSamples(100), packet);
    EXPECT_EQ(trace.GetSamples(2), (ByteList{5, 0}));
}

// Chunk id 0x40003 + k reads sample word k, or result 1 past the list; a
// chunk reply of one id appends (with the merge option) or replaces.
TEST(ScopeTraceData, ChunkIdsReadTheirWordAndChunkRepliesMerge)
{
    CScopeTraceData trace;
    trace.ApplySectionLayout(1, true);
    const ByteList reply = {1, 0, 2, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};  // three words, three samples
    ASSERT_EQ(trace.UnpackValues(reply, 0x40005, 1, kNoUnits), kBlockOk);
    ASSERT_EQ(trace.UnpackValues(reply, 0x40005, 1, kNoUnits), kBlockOk);
    EXPECT_EQ(trace.traceState, 1u);
    EXPECT_EQ(trace.traceSampleCount, 2u);
    const uint32_t expected[] = {0x1234, 0x5678, 0x9ABC, 0x1234, 0x5678, 0x9ABC};
    for (uint32_t k = 0; k < 8; ++k) {
        uint32_t word = 0xFFFF;
        const int32_t result = trace.GetRawValue(CScopeTraceData::kFirstChunkId + k, word);
        if (k < 6) {
            EXPECT_EQ(result, kBlockOk) << k;
            EXPECT_EQ(word, expected[k]) << k;
        } else {
            EXPECT_EQ(result, kBlockUnsuitable) << k;
        }
    }
    ASSERT_EQ(trace.UnpackValues(reply, 0x40005, 0, kNoUnits), kBlockOk);
    EXPECT_EQ(trace.SampleByteCount(), 6u);
}

// Request sizes: 8 + 2k bytes for chunk 0x40003 + k below level 47, the
// packet reads from 47.
TEST(ScopeTraceData, RequestSizesPerLevel)
{
    CScopeTraceData trace;
    trace.ApplySectionLayout(1, true);
    for (uint32_t k = 0; k <= CScopeTraceData::kLastChunkId - CScopeTraceData::kFirstChunkId; ++k)
        EXPECT_EQ(trace.GetDataSize(CScopeTraceData::kFirstChunkId + k), 8 + 2 * k) << k;
    EXPECT_EQ(trace.GetDataSize(trace.BlockId()), 260u);
    trace.ApplySectionLayout(47, true);
    const std::pair<uint32_t, uint32_t> packets[] = {{0x40083, 56},  {0x40084, 112}, {0x40086, 210}, {0x40087, 308},
                                                     {0x40085, 364}, {0x40088, 406}, {0x40089, 510}};
    for (const auto& [id, size] : packets)
        EXPECT_EQ(trace.GetDataSize(id), size) << std::hex << id;
}

}  // namespace scope_trace_data_test
}  // namespace
