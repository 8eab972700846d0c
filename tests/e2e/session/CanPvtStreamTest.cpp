// PVT point streaming on the virtual CAN bus against the simulator's PVT
// generator behind a CANopen node: the session prepares the node (its point
// PDO made valid in pre-operational, then started), the spooler sends the
// points as frames on the point PDO's COB-ID as the drive's buffer frees
// room, the start frame goes to the fixed identifier or, when the drive has
// the start PDO's COB-ID, to the caller's COB-ID once that PDO is valid.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "server/link/CommunicationManager.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tools/drivesim/PvtGenerator.h"

namespace {

using namespace std::chrono_literals;
using sessionrig::CanSessionRig;
using Bytes = std::vector<std::uint8_t>;

// The power board's sampling frequency (kHz): 4000 PVT steps a second.
constexpr double kSamplingKhz = 8.0;
constexpr double kStepsPerSecond = kSamplingKhz * 500.0;
constexpr std::uint8_t kNode = 5;
constexpr std::uint32_t kNmtId = 0;
constexpr std::uint32_t kSdoRequestId = 0x600 + kNode;
// The point PDO (RPDO 24) and the start PDO (RPDO 26).
constexpr std::uint16_t kPointPdo = 0x1417;
constexpr std::uint16_t kStartPdo = 0x1419;
constexpr std::uint32_t kPointCobId = 0x510;
constexpr std::uint32_t kStartCobId = 0x520;
constexpr std::uint32_t kNotValid = 0x80000000;

Bytes Word32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// A drive of firmware family A: at level 6 its commands block sends points
// with 0x4D0001 and it has the point PDO's COB-ID but not the start PDO's;
// at level 36 it sends them with 0x4D000E (velocities unscaled), has both
// COB-IDs and the quick status.
drivesim::DriveProfile FamilyAProfile(std::uint32_t level)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = level;
    if (level == 6) {
        profile.firmwareText = "SSL300EE 2.6";
    } else {
        profile.firmwareText = "QVX300 43.0 1";
        profile.releaseNumber = 43;
        profile.versionWord = 43;
    }
    return profile;
}

PvtDataStruct ClientPoint(double position, double velocity, double time, int state = 5)
{
    PvtDataStruct p{};
    p.Position_Abs = position;
    p.Position_Rel = 25.0;
    p.Velocity = velocity;
    p.Time = time;
    p.PvtState = static_cast<PVT_STATE>(state);
    p.AppilcationIdenitier = 91;
    return p;
}

template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// What the node heard that tells the steps apart: network-management
// commands, SDO downloads (initiate) and uploads by object and sub-index,
// and raw frames by identifier.
struct Step {
    enum Kind { Nmt, Download, Upload, Frame } kind;
    std::uint32_t what;  // NMT command, object << 8 | sub-index, or frame id

    bool operator==(const Step&) const = default;
};

std::vector<Step> Steps(const drivesim::CanOpenNode& node)
{
    std::vector<Step> steps;
    for (const drivesim::CanFrameRecord& f : node.HeardFrames()) {
        if (f.id == kNmtId && f.data.size() >= 2) {
            steps.push_back({Step::Nmt, f.data[0]});
        } else if (f.id == kSdoRequestId && f.data.size() == 8) {
            const std::uint32_t object = static_cast<std::uint32_t>(f.data[1] | f.data[2] << 8) << 8 | f.data[3];
            const std::uint8_t specifier = f.data[0] >> 5;
            if (specifier == 1)
                steps.push_back({Step::Download, object});
            else if (specifier == 2)
                steps.push_back({Step::Upload, object});
        } else if (f.id >= 0x500 && f.id <= 0x5FF) {
            steps.push_back({Step::Frame, f.id});
        }
    }
    return steps;
}

// Whether `wanted` occur in `steps` in this order (others may lie between).
::testing::AssertionResult InOrder(const std::vector<Step>& steps, const std::vector<Step>& wanted)
{
    auto at = steps.begin();
    for (const Step& w : wanted) {
        at = std::find(at, steps.end(), w);
        if (at == steps.end()) {
            ::testing::AssertionResult missing = ::testing::AssertionFailure();
            missing << "step " << w.kind << ":" << w.what << " missing in";
            for (const Step& s : steps)
                missing << " " << s.kind << ":" << s.what;
            return missing;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

std::uint32_t ObjectWord(const drivesim::CanOpenNode& node, std::uint16_t index, std::uint8_t sub)
{
    const std::optional<Bytes> value = node.GetObject(index, sub);
    if (!value)
        return 0xDEADBEEF;
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < value->size() && i < 4; ++i)
        word |= static_cast<std::uint32_t>((*value)[i]) << (8 * i);
    return word;
}

class CanPvtStream : public ::testing::Test {
protected:
    // The drive's PVT generator alone, served on its node, on the sampling
    // clock above.
    explicit CanPvtStream(std::uint32_t level = 6)
        : rig_(FamilyAProfile(level), kNode, sessionrig::Only(&drivesim::DriveBehaviours::pvt), kStepsPerSecond)
    {
    }

    void Connect()
    {
        rig_.Node().SetObject(kPointPdo, 1, Word32(kNotValid | kPointCobId));
        rig_.Node().SetObject(kStartPdo, 1, Word32(kNotValid | kStartCobId));
        ASSERT_TRUE(rig_.Connect());
        rig_.Store().SetParameterValueDouble(0x190023, kSamplingKhz);
    }

    CanSessionRig rig_;
    drivesim::PvtGenerator& generator_ = *rig_.Drive().Pvt();
};

class CanPvtStreamLevel36 : public CanPvtStream {
protected:
    CanPvtStreamLevel36() : CanPvtStream(36) {}
};

TEST_F(CanPvtStream, InitializedNodeTakesAStreamStartedOnTheFixedIdentifierToItsEnd)
{
    Connect();
    CDriveSession& session = rig_.Session();
    rig_.Node().ClearHeard();
    // The drive's answer to the read of the point PDO's COB-ID comes late:
    // only its own value is written back.
    rig_.Node().QueueFault({drivesim::CanFaultKind::LateAnswer, 180});
    session.InitializePvt();
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    // Pre-operational, the point PDO read, made valid and written, the
    // node started, the PDO read again.
    const std::uint32_t pointPdo = kPointPdo << 8 | 1;
    EXPECT_TRUE(InOrder(Steps(rig_.Node()), {{Step::Nmt, 0x80},
                                             {Step::Upload, pointPdo},
                                             {Step::Download, pointPdo},
                                             {Step::Nmt, 0x01},
                                             {Step::Upload, pointPdo}}));
    EXPECT_EQ(ObjectWord(rig_.Node(), kPointPdo, 1), kPointCobId);
    EXPECT_EQ(rig_.Node().State(), 0x05);
    EXPECT_FALSE(session.Manager().IsQuickStatusMode());

    // The drive expects sequence number 7 first: the queue takes it over.
    generator_.SetNextSequence(7);
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 39; ++i)
        points.push_back(ClientPoint(1000.0 + 25.0 * i, 1000.0, 0.010));
    points.push_back(ClientPoint(1000.0 + 25.0 * 39, 0.0, 0.0, 3));
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), static_cast<int32_t>(points.size())), SPOOLER_OK);

    // The drive fills up and waits for the start; the count of the drive
    // is the polled one while the spooler runs, and read when it is off.
    ASSERT_TRUE(WaitFor([&] { return generator_.Held() == 16; }, 10s));
    EXPECT_TRUE(WaitFor(
        [&] {
            int32_t count = -1;
            return session.GetNumberOfPvtPointsInDrive(&count) == PVT_OK && count == 16;
        },
        10s));
    session.EnablePvtSpooler(false);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    generator_.Drop(1);
    int32_t count = -1;
    EXPECT_EQ(session.GetNumberOfPvtPointsInDrive(&count), PVT_OK);
    EXPECT_EQ(count, 15);
    EXPECT_EQ(generator_.Starts(), 0u);

    rig_.Node().ClearHeard();
    session.StartPvtMotion(kStartCobId);
    ASSERT_TRUE(generator_.WaitConsumed(points.size(), 30s)) << generator_.Consumed().size() << " consumed";
    ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));
    // Without the start PDO's COB-ID the start goes to the fixed
    // identifier, and the node is not taken out of operation for it.
    const std::vector<Step> steps = Steps(rig_.Node());
    EXPECT_NE(std::find(steps.begin(), steps.end(), Step{Step::Frame, 0x500}), steps.end());
    EXPECT_EQ(std::find(steps.begin(), steps.end(), Step{Step::Frame, kStartCobId}), steps.end());
    EXPECT_EQ(std::find(steps.begin(), steps.end(), Step{Step::Nmt, 0x80}), steps.end());
    EXPECT_EQ(generator_.Starts(), 1u);

    const std::vector<drivesim::PvtPoint> received = generator_.Received();
    ASSERT_EQ(received.size(), points.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].position, static_cast<std::int32_t>(points[i].Position_Abs));
        EXPECT_EQ(received[i].sequence, (i + 7) % 256);
        const bool end = i + 1 == points.size();
        EXPECT_EQ(received[i].time, end ? 0 : 10);
        EXPECT_EQ(received[i].velocity, end ? 0 : 64);  // 1000 / 4000 x 256
    }
    EXPECT_LE(generator_.MostHeld(), drivesim::PvtGenerator::kCapacity);
    EXPECT_EQ(generator_.Rejected(), 0u);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), PVT_OK);

    const PvtDataStruct last = session.GetLastPvtPointSentToDrive();
    EXPECT_EQ(last.Position_Abs, points.back().Position_Abs);
    EXPECT_EQ(last.Time, 0.0);
    EXPECT_EQ(last.PvtState, 3);
    EXPECT_EQ(last.AppilcationIdenitier, 91u);
    const PvtDataStruct consumed = session.GetLastPvtPointConsumedByTheDrive();
    EXPECT_DOUBLE_EQ(consumed.Velocity, 1000.0);
    EXPECT_DOUBLE_EQ(consumed.Time, 0.010);
    EXPECT_DOUBLE_EQ(consumed.Position_Rel, 25.0);
    EXPECT_GT(consumed.Position_Abs, 1500.0);
}

TEST_F(CanPvtStreamLevel36, TheStartPdoIsMadeValidInPreOperationalAndTheStartGoesToTheCallersCobId)
{
    Connect();
    CDriveSession& session = rig_.Session();
    session.InitializePvt();
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_TRUE(session.Manager().IsQuickStatusMode());
    EXPECT_EQ(ObjectWord(rig_.Node(), kPointPdo, 1), kPointCobId);

    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 29; ++i)
        points.push_back(ClientPoint(-500.0 - 40.0 * i, -40.0, 0.008));
    points.push_back(ClientPoint(-500.0 - 40.0 * 29, 0.0, 0.0, 3));
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), static_cast<int32_t>(points.size())), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator_.Held() == 16; }, 10s));

    rig_.Node().ClearHeard();
    session.StartPvtMotion(kStartCobId);
    ASSERT_TRUE(generator_.WaitConsumed(points.size(), 30s)) << generator_.Consumed().size() << " consumed";
    ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));

    // The start PDO read, made valid in pre-operational, the node started
    // again, and the start frame on the caller's COB-ID.
    const std::uint32_t startPdo = kStartPdo << 8 | 1;
    EXPECT_TRUE(InOrder(Steps(rig_.Node()), {{Step::Upload, startPdo},
                                             {Step::Nmt, 0x80},
                                             {Step::Download, startPdo},
                                             {Step::Nmt, 0x01},
                                             {Step::Frame, kStartCobId}}));
    EXPECT_EQ(ObjectWord(rig_.Node(), kStartPdo, 1), kStartCobId);
    EXPECT_EQ(generator_.Starts(), 1u);

    // The drive lacks 0x4D0001: the velocities travel unscaled.
    const std::vector<drivesim::PvtPoint> received = generator_.Received();
    ASSERT_EQ(received.size(), points.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].position, static_cast<std::int32_t>(points[i].Position_Abs));
        EXPECT_EQ(received[i].sequence, i % 256);
        EXPECT_EQ(received[i].velocity, static_cast<std::int32_t>(points[i].Velocity));
    }
    EXPECT_EQ(generator_.Rejected(), 0u);
    const PvtDataStruct consumed = session.GetLastPvtPointConsumedByTheDrive();
    EXPECT_DOUBLE_EQ(consumed.Velocity, -40.0);
    EXPECT_DOUBLE_EQ(consumed.Time, 0.008);

    // The start PDO valid already: a new start leaves the node running.
    rig_.Node().ClearHeard();
    session.StartPvtMotion(kStartCobId);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    const std::vector<Step> again = Steps(rig_.Node());
    EXPECT_EQ(std::find(again.begin(), again.end(), Step{Step::Nmt, 0x80}), again.end());
    EXPECT_NE(std::find(again.begin(), again.end(), Step{Step::Frame, kStartCobId}), again.end());
    session.ClearPvtBuffer(true, true);
}

TEST_F(CanPvtStream, APointFurtherThanTheFrameCarriesIsRefusedAndThoseBeforeItStay)
{
    Connect();
    CDriveSession& session = rig_.Session();
    session.InitializePvt();
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));

    // 2^24 counts apart: the 24-bit field would wrap.
    PvtDataStruct far[] = {ClientPoint(100.0, 0.0, 0.01), ClientPoint(100.0 + 16777216.0, 0.0, 0.01),
                           ClientPoint(200.0, 0.0, 0.01)};
    EXPECT_EQ(session.SendPvtPointsToDrive(far, 3), PVT_POINTS_SPACING_ERROR);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 1u);
    EXPECT_FALSE(session.Manager().IsPollingEnabled());
    {
        PvtPointQueue& queue = rig_.Store().canOpenCommands.canPointQueue;
        auto held = queue.Lock();
        ASSERT_EQ(queue.points.size(), 1u);
        EXPECT_EQ(queue.points.front().absolutePosition, 100.0);
    }
    // One count less still fits, also downward.
    session.ClearPvtBuffer(false, true);
    PvtDataStruct near[] = {ClientPoint(100.0, 0.0, 0.01), ClientPoint(100.0 + 16777215.0, 0.0, 0.01),
                            ClientPoint(100.0, 0.0, 0.01)};
    EXPECT_EQ(session.SendPvtPointsToDrive(near, 3), SPOOLER_OK);
    EXPECT_TRUE(WaitFor([&] { return generator_.Received().size() == 3; }, 10s))
        << generator_.Received().size() << " received, " << generator_.Rejected() << " refused";
    EXPECT_EQ(generator_.Rejected(), 0u);
    session.ClearPvtBuffer(true, true);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_EQ(generator_.Held(), 0u);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
}

TEST_F(CanPvtStreamLevel36, ArmingWritesTheArmCommandAndMakesTheStartPdoEventDriven)
{
    Connect();
    CDriveSession& session = rig_.Session();
    session.InitializePvt();
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    rig_.Node().SetObject(kStartPdo, 2, {0x01});
    rig_.Store().SetParameterValueInt(0x400001, 0);

    rig_.Node().ClearHeard();
    EXPECT_EQ(session.ArmPvtGenerator(), PVT_ARMED);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    int32_t mode = -1;
    rig_.Store().GetParameterValueInt(0x400001, mode);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(generator_.Arms(), 1u);
    EXPECT_EQ(ObjectWord(rig_.Node(), kStartPdo, 2), 0xFFu);
    const std::uint32_t transmissionType = kStartPdo << 8 | 2;
    const std::vector<Step> arming = {{Step::Download, 0x2048u << 8 | 2}, {Step::Download, 0x2047u << 8 | 5},
                                      {Step::Upload, transmissionType},   {Step::Nmt, 0x80},
                                      {Step::Download, transmissionType}, {Step::Nmt, 0x01}};
    // Nothing answers the last command: the node may still be taking it.
    WaitFor([&] { return static_cast<bool>(InOrder(Steps(rig_.Node()), arming)); }, 5s);
    EXPECT_TRUE(InOrder(Steps(rig_.Node()), arming));
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), PVT_OK);

    // The drive refuses the arm command: reported once. The transmission
    // type is right already, so the node stays in operation.
    generator_.RefuseWrites(CCommunicationManager::kDefaultTries);
    rig_.Node().ClearHeard();
    EXPECT_EQ(session.ArmPvtGenerator(), PVT_ARMED);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_EQ(generator_.Arms(), 1u);
    const std::vector<Step> steps = Steps(rig_.Node());
    EXPECT_EQ(std::find(steps.begin(), steps.end(), Step{Step::Nmt, 0x80}), steps.end());
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), ERROR_SENDING_POINTS);
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), PVT_OK);
}

}  // namespace
