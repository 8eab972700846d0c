// The session's command and message rules that need no drive: widening the
// position counter, the copy rules of raw replies, the bridge commands on a
// link without them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ExtendPosition, TheCounterIsWidenedAgainstTheReference)
{
    struct Case {
        double reference;
        std::int32_t counter;
        double position;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {4294967290.0, 10, 4294967306.0},           // the counter passed 2^32 upwards
        {2147483638.0, -2147483640, 2147483656.0},  // the counter passed 2^31
        {0.0, 1000, 1000.0},
        {-5.0, -2147483647, -2147483647.0},
        {-2147483640.0, 2147483640, -4294967296.0 + 2147483640.0},  // passed downwards
        {10.9, 12, 12.0},                                           // the reference truncated toward zero
        {nan, 77, 77.0},                                            // NaN converts to 0
        {1e300, 0, std::ldexp(1.0, 63)},                            // the reference saturates; nothing overflows
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDriveSession::ExtendPosition(c.reference, c.counter), c.position) << c.reference << " " << c.counter;
}

// A link answers only at the expected length, so the copy rules are checked
// on the replies themselves.
TEST(RawReplies, CopiesNeverPassTheCallersLengths)
{
    const Bytes six = {1, 2, 3, 4, 5, 6};
    std::uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(CDriveSession::CopyRawReply(six, 4, buffer), 4u);
    EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}));

    const Bytes twelve = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    std::uint8_t data[8] = {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    std::int32_t received = -1;
    CDriveSession::CopyFrameReply(twelve, 4, data, &received);
    EXPECT_EQ(received, 12);
    EXPECT_EQ(Bytes(data, data + 8), (Bytes{11, 12, 13, 14, 0xEE, 0xEE, 0xEE, 0xEE}));
    // At most eight bytes, whatever the length says.
    std::uint8_t wide[10] = {};
    CDriveSession::CopyFrameReply(twelve, 10, wide, &received);
    EXPECT_EQ(wide[7], 18);
    EXPECT_EQ(wide[8], 0);
}

// Powerlink has no bridge commands: nothing is queued, no word changes.
TEST(BridgeCommands, PowerlinkDoesNothing)
{
    enginerig::TempFolder folder;
    enginerig::FixedSettings settings(folder.Prefix());
    CDriveSession session(settings);
    ASSERT_EQ(session.SetDriveCommunicationInterface(POWER_LINK), INTERFACE_OK);
    CAmplifierEnableData& amplifier = session.Store().amplifierEnableData;
    const std::uint32_t before = amplifier.GetControlWord();
    session.CommandDisableBridge();
    session.CommandEnableBridge();
    EXPECT_EQ(amplifier.GetControlWord(), before);
    EXPECT_EQ(amplifier.GetPendingWordCount(), 0u);
    EXPECT_EQ(session.Manager().QueueLength(), 0u);
    EXPECT_EQ(session.GetStoreInt(0x470003), 0);
}

}  // namespace
