// The program's auto-commutation record handed to the real server object and
// fetched back: every byte, the reserved ones too, comes back as it went.

#include "AdapterRig.h"

#include "app/motor/AutoCommutationData.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qvx_motor::AutoCommutationData;

// Every field a value of its own, and the reserved words bytes of their own.
AutoCommutationData Distinct()
{
    AutoCommutationData r{};
    for (int i = 0; i < 8; ++i)
        r.hallStateAngle[i] = 10.5 + i;
    r.encoderPolarity = 101;
    r.countsPerCycle = -102;
    r.hallStateMask = 103;
    r.positiveHallEdgeSync = 104;
    r.negativeHallEdgeSync = 105;
    std::memcpy(r.reserved84, "\xA1\xA2\xA3\xA4", 4);
    r.hallEdgeSyncSpread = 106.25;
    r.positiveIndexSync = 107;
    r.negativeIndexSync = 108;
    r.indexSpread = 109.5;
    for (int i = 0; i < 6; ++i)
        r.hallSequence[i] = 110 + i;
    r.lineFitTolerance = 116.125;
    r.indexTolerance = 117.25;
    r.hallAngleTolerance = 118.375;
    r.hallSpacingTolerance = 119.5;
    r.positiveIndexCount = 120;
    r.negativeIndexCount = 121;
    r.positiveHallEdgeCount = 122;
    r.negativeHallEdgeCount = 123;
    r.lineCountTolerance = 124.625;
    r.indexPeriod = 125.75;
    r.positiveSlope = 0x1234500;
    r.checkFlags = 0x7EADBEEF;
    r.checkFlags2 = -2;
    std::memcpy(r.reserved212, "\xB1\xB2\xB3\xB4", 4);
    return r;
}

TEST(AutoCommRecord, TravelsToTheServerAndBackByteForByte)
{
    adapterrig::AdapterRig rig;
    ASSERT_TRUE(rig.pellix);

    // A new server holds its own defaults, not the view's.
    const AutoCommutationData fresh = qvx_motor::FetchAutoCommutationData(rig.pellix.p);
    EXPECT_EQ(fresh.lineFitTolerance, 10.0);
    EXPECT_EQ(fresh.hallAngleTolerance, 10.0);
    EXPECT_EQ(fresh.lineCountTolerance, 5.0);
    EXPECT_EQ(fresh.positiveSlope, 1);
    EXPECT_EQ(fresh.checkFlags, 0);
    EXPECT_EQ(qvx_motor::AutoCommutationViewDefaults().hallAngleTolerance, 15.0);
    EXPECT_EQ(qvx_motor::AutoCommutationViewDefaults().checkFlags2, 0xFFFF);

    const AutoCommutationData sent = Distinct();
    qvx_motor::SendAutoCommutationData(rig.pellix.p, sent);
    const AutoCommutationData back = qvx_motor::FetchAutoCommutationData(rig.pellix.p);
    EXPECT_EQ(qvx_motor::ToBytes(back), qvx_motor::ToBytes(sent));
    EXPECT_EQ(qvx_motor::FromBytes(qvx_motor::ToBytes(sent)).checkFlags, 0x7EADBEEF);

    EXPECT_THROW(qvx_motor::SendAutoCommutationData(nullptr, sent), _com_error);
    EXPECT_THROW(qvx_motor::FetchAutoCommutationData(nullptr), _com_error);
}

}  // namespace
