#include <gtest/gtest.h>

#include "server/blocks/ScopeTraceData.h"

#include "CanLinkLevels.h"

namespace {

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

}  // namespace
