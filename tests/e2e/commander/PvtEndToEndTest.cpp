// The PVT commander end to end on a serial link: the point limits the
// drive's update rate gives, a run streamed in batches to the simulated
// drive's PVT generator, a repeating run, and the runs refused before
// anything is sent.

#include "CommanderRig.h"
#include "PvtPointCases.h"

#include <chrono>
#include <functional>
#include <thread>

#include "app/model/commander/PVTCommander.h"
#include "tools/drivesim/PvtGenerator.h"

namespace {

using namespace commanderrig;
using namespace qvx_drive;
using namespace std::chrono_literals;

// The simulated power board switches at 20 kHz: 10000 updates a second.
constexpr double kStepsPerSecond = 10000.0;

class PvtEndToEnd : public CommanderRig {
protected:
    // The commander rig's drive with its PVT generator, on the clock of the
    // board's switching frequency.
    static drivesim::DriveBehaviours WithPvt()
    {
        drivesim::DriveBehaviours behaviours = WithProcedures();
        behaviours.pvt = true;
        return behaviours;
    }
    PvtEndToEnd() : CommanderRig(WithPvt(), kStepsPerSecond) {}
    void SetUp() override
    {
        CommanderRig::SetUp();
        SetDriveMode(4 << 1, 0, 0);
    }
    // The control words with the quick stop bit that the drive took while
    // `action` ran.
    int QuickStopsDuring(const std::function<void()>& action)
    {
        Settle();
        const std::size_t before = rig.Sim().ReceivedControlWords().size();
        action();
        Settle();
        const std::vector<std::uint16_t> control = rig.Sim().ReceivedControlWords();
        int stops = 0;
        for (std::size_t i = before; i < control.size(); ++i)
            stops += (control[i] & 0x40) != 0 ? 1 : 0;
        return stops;
    }
};

TEST_F(PvtEndToEnd, PointsAreCheckedAgainstTheLimitsOfTheUpdateRate)
{
    PVTCommander commander(base, &clock);
    ASSERT_EQ(commander.GetUpdateRate(), 10000);
    EXPECT_EQ(commander.GetTimeMinimum(), 1);
    EXPECT_EQ(commander.GetTimeMaximum(), 6553);
    EXPECT_NEAR(commander.GetVelocityMaximum(), 327679999.9, 1e-3);
    EXPECT_NEAR(commander.GetVelocityMinimum(), -327679999.9, 1e-3);
    const pvt_test::PointCase cases[] = {
        {{0.0, 0.0, 0}, PVTCommander::kAdded},  // at rest: no time test
        {{0.0, 0.0, 100000}, PVTCommander::kAdded},
        {{0.0, 100.0, 0}, PVTCommander::kTimeOutside},
        {{0.0, 100.0, 1}, PVTCommander::kAdded},
        {{0.0, 100.0, 6553}, PVTCommander::kAdded},
        {{0.0, 100.0, 6554}, PVTCommander::kTimeOutside},
        {{0.0, 327679999.0, 10}, PVTCommander::kAdded},
        {{0.0, 327680000.0, 10}, PVTCommander::kVelocityOutside},
        {{0.0, -327680000.0, 10}, PVTCommander::kVelocityOutside},
        {{2147483647.0, 0.0, 0}, PVTCommander::kAdded},
        {{2147483648.0, 0.0, 0}, PVTCommander::kPositionOutside},
        {{-2147483649.0, 0.0, 0}, PVTCommander::kPositionOutside},
        // The position test comes first.
        {{2147483648.0, 327680000.0, 0}, PVTCommander::kPositionOutside},
    };
    pvt_test::ExpectPointAnswers(commander, cases);
}

TEST_F(PvtEndToEnd, WithoutAnUpdateRateEveryMovingPointIsRefusedByItsVelocity)
{
    // The power board not read yet: no switching frequency.
    ASSERT_TRUE(rig.adapter->SetParameterValueDouble(0x190023, 0.0));
    PVTCommander commander(base, &clock);
    EXPECT_EQ(commander.GetUpdateRate(), 0);
    EXPECT_EQ(commander.GetTimeMaximum(), 0);
    EXPECT_EQ(commander.GetTimeMinimum(), 0);
    EXPECT_EQ(commander.AddPoint({0.0, 1.0, 10}), PVTCommander::kVelocityOutside);
    EXPECT_EQ(commander.AddPoint({0.0, -1.0, 0}), PVTCommander::kVelocityOutside);
    EXPECT_EQ(commander.AddPoint({5.0, 0.0, 10}), PVTCommander::kAdded);
}

TEST_F(PvtEndToEnd, ARunOf120PointsReachesTheDriveOnceAndInOrder)
{
    drivesim::PvtGenerator& generator = *rig.Drive().Pvt();
    PVTCommander commander(base, &clock);
    commander.Execute();
    // 20 ms a point: the drive's 16 points last longer than the spooler's
    // slowest pass on a loaded machine. A drive that runs dry before the
    // last point arrives has stopped, and gets no end point.
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(commander.AddPoint({10.0 * i, 1000.0, 20}), PVTCommander::kAdded);
    ASSERT_TRUE(commander.CanRunPvt());
    ASSERT_TRUE(commander.Start());
    EXPECT_EQ(commander.GetPointsSent(), 50);
    int refills = 0;
    while (commander.GetPointsSent() < 120 && refills < 10) {
        commander.Refill(1e9);
        ++refills;
    }
    EXPECT_EQ(refills, 2);  // 50, 50, 20
    // Every point sent: nothing more to refill.
    EXPECT_FALSE(commander.Refill(1e9));
    // The end point goes out after the last data point: wait for it too.
    ASSERT_TRUE(generator.WaitConsumed(121, 30s)) << generator.Consumed().size() << " consumed";
    // Each point once, in order, as a moving point; the last record, the
    // end point, ends the stream with a point of no time after it.
    const std::vector<drivesim::PvtPoint> received = generator.Received();
    ASSERT_EQ(received.size(), 121u);
    for (std::size_t i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].position, static_cast<std::int32_t>(10 * i));
        EXPECT_NE(received[i].time, 0);
    }
    EXPECT_EQ(received.back().time, 0);
    EXPECT_EQ(generator.Rejected(), 0u);
    EXPECT_TRUE(commander.StopPvt());
}

TEST_F(PvtEndToEnd, ARepeatingRunSendsFullBatchesAndARunOfOnePointIsRefused)
{
    drivesim::PvtGenerator& generator = *rig.Drive().Pvt();
    PVTCommander commander(base, &clock);
    commander.Execute();
    commander.SetRepeat(true);
    ASSERT_EQ(commander.AddPoint({0.0, 0.0, 20}), PVTCommander::kAdded);
    // One point cannot repeat: refused before anything is sent.
    EXPECT_FALSE(commander.CanRunPvt());
    const std::size_t mark = Mark();
    EXPECT_FALSE(commander.Start());
    EXPECT_TRUE(WritesSince(mark).empty());
    EXPECT_EQ(commander.GetPointsSent(), 0);

    for (int i = 1; i < 4; ++i)
        ASSERT_EQ(commander.AddPoint({100.0 * i, 0.0, 20}), PVTCommander::kAdded);
    ASSERT_TRUE(commander.Start());
    // The spooler holds at least as many points as the list: no refill.
    EXPECT_FALSE(commander.Refill(1e9));
    ASSERT_TRUE(generator.WaitConsumed(10, 30s));
    const std::vector<drivesim::PvtPoint> received = generator.Received();
    // The first point once, then round from the second, never an end.
    ASSERT_GE(received.size(), 10u);
    const std::int32_t expected[] = {0, 100, 200, 300, 100, 200, 300, 100, 200, 300};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(received[i].position, expected[i]) << i;
    for (const drivesim::PvtPoint& p : received)
        EXPECT_NE(p.time, 0);

    // The motion runs on (the drive's quick status has bit 15) in the
    // interpolated source: StopPvt stops it with the quick stop.
    ASSERT_TRUE(generator.Running());
    commander.Execute();
    EXPECT_TRUE(commander.IsPvtActive());
    EXPECT_GT(QuickStopsDuring([&] { EXPECT_TRUE(commander.StopPvt()); }), 0);
}

TEST_F(PvtEndToEnd, StopPvtSendsNoQuickStopOnceTheMotionHasEnded)
{
    drivesim::PvtGenerator& generator = *rig.Drive().Pvt();
    PVTCommander commander(base, &clock);
    commander.Execute();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(commander.AddPoint({10.0 * i, 100.0, 2}), PVTCommander::kAdded);
    ASSERT_TRUE(commander.Start());
    // The end point taken: the drive no longer reports a running motion
    // (the server may still hold the status it polled while the motion ran
    // for one polling interval).
    ASSERT_TRUE(generator.WaitConsumed(4, 30s));
    ASSERT_FALSE(generator.Running());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (commander.IsPvtActive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(commander.IsPvtActive());
    EXPECT_EQ(QuickStopsDuring([&] { EXPECT_TRUE(commander.StopPvt()); }), 0);
}

}  // namespace
