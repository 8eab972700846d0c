// PVT point streaming over a pty against the simulator's PVT generator: the
// spooler keeps the drive's 16-point buffer filled from the session's
// queue, the drive receives every point once and in order, and the
// statuses of the point writes reach the caller.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "server/link/CommunicationManager.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/PvtGenerator.h"

namespace {

using namespace std::chrono_literals;
using sessionrig::SessionRig;

// The power board's sampling frequency (kHz): 4000 PVT steps a second.
constexpr double kSamplingKhz = 8.0;
constexpr double kStepsPerSecond = kSamplingKhz * 500.0;

PvtDataStruct ClientPoint(double position, double velocity, double time, PVT_STATE state = static_cast<PVT_STATE>(5))
{
    PvtDataStruct p{};
    p.Position_Abs = position;
    p.Position_Rel = 10.0;
    p.Velocity = velocity;
    p.Time = time;
    p.PvtState = state;
    p.AppilcationIdenitier = 77;
    return p;
}

// Waits until `done` holds; false after `limit`.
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

class PvtStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig_.Connect());
        rig_.Store().SetParameterValueDouble(0x190023, kSamplingKhz);
    }

    SessionRig rig_;
};

TEST_F(PvtStream, AStreamOf300PointsRunsToItsEndPointThroughTheSixteenPointBuffer)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 299; ++i)
        points.push_back(ClientPoint(10.0 * i, 100.0, 0.004));
    points.push_back(ClientPoint(2990.0, 0.0, 0.0, static_cast<PVT_STATE>(3)));

    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), static_cast<int32_t>(points.size())), SPOOLER_OK);
    session.StartPvtMotion(0);
    ASSERT_TRUE(generator.WaitConsumed(points.size(), 30s)) << generator.Consumed().size() << " consumed";
    ASSERT_TRUE(WaitFor([&] { return !rig_.Session().Manager().IsPollingEnabled(); }, 10s));

    const std::vector<drivesim::PvtPoint> received = generator.Received();
    ASSERT_EQ(received.size(), points.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].position, static_cast<std::int32_t>(points[i].Position_Abs));
        EXPECT_EQ(received[i].sequence, i % 256);
        EXPECT_EQ(received[i].time, i + 1 < points.size() ? 16 : 0);
        EXPECT_EQ(received[i].velocity, i + 1 < points.size() ? 1638 : 0);  // 100 / 4000 x 65536
    }
    EXPECT_LE(generator.MostHeld(), drivesim::PvtGenerator::kCapacity);
    EXPECT_EQ(generator.Rejected(), 0u);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), PVT_OK);

    const PvtDataStruct last = session.GetLastPvtPointSentToDrive();
    EXPECT_EQ(last.Position_Abs, 2990.0);
    EXPECT_EQ(last.Time, 0.0);
    EXPECT_EQ(last.PvtState, 3);
    EXPECT_EQ(last.AppilcationIdenitier, 77u);
    const PvtDataStruct consumed = session.GetLastPvtPointConsumedByTheDrive();
    EXPECT_DOUBLE_EQ(consumed.Velocity, 100.0);
    EXPECT_DOUBLE_EQ(consumed.Time, 0.004);
    EXPECT_EQ(std::fmod(consumed.Position_Abs, 10.0), 0.0);
    EXPECT_GT(consumed.Position_Abs, 2000.0);

    // After the end point, switching the spooler on does nothing until a
    // new start, which reaches the drive. (Whether the spooler is still
    // polling just after the start is a race with the drive's answers.)
    session.EnablePvtSpooler(true);
    EXPECT_FALSE(session.Manager().IsPollingEnabled());
    const std::size_t starts = generator.Starts();
    session.StartPvtMotion(0);
    EXPECT_TRUE(WaitFor([&] { return generator.Starts() > starts; }, 10s)) << generator.Starts() << " starts";
}

// A profile whose last points are queued after the drive ran dry: the
// underrun ends the motion as complete (spooler off, run flag cleared), the
// late points go out once queued, and the closing zero-time copy of the end
// point follows them, though the starved drive takes them at once and
// reports an empty buffer to the next poll. Without the closing point the
// drive's motion never ends.
TEST(PvtLateEnd, PointsQueuedAfterAnUnderrunAreFollowedByTheClosingZeroTimePoint)
{
    struct Case {
        const char* name;
        std::uint32_t level;  // 0: the default drive, which has the quick status
        int latePoints;       // the last of them is the end point
    };
    const Case cases[] = {
        {"quick status, only the end point late", 0, 1},
        {"quick status, four points late", 0, 4},
        {"no quick status, only the end point late", 10, 1},
        {"no quick status, four points late", 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(c.level == 0 ? drivesim::DriveProfile{} : sessionrig::ProfileOfLevel(c.level));
        ASSERT_TRUE(rig.Connect());
        rig.Store().SetParameterValueDouble(0x190023, kSamplingKhz);
        drivesim::PvtGenerator generator(rig.Sim(), kStepsPerSecond);
        CDriveSession& session = rig.Session();
        ASSERT_EQ(session.IsAvailable(0x510000), c.level == 0);
        session.InitializePvt();

        std::vector<PvtDataStruct> points;
        for (int i = 0; i < 3 + c.latePoints; ++i)
            points.push_back(ClientPoint(10.0 * i, 100.0, 0.004));
        points.back().PvtState = static_cast<PVT_STATE>(3);
        ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), 3), SPOOLER_OK);
        session.StartPvtMotion(0);
        // The drive runs dry after the head of the profile: the spooler
        // takes the empty buffer and queue for a complete motion.
        ASSERT_TRUE(generator.WaitConsumed(3, 10s));
        ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));
        // The drive counts its underrun at the step after its buffer ran
        // empty, which a loaded machine may run after the poll saw it empty,
        // and counts each dry step its clock falls behind by.
        ASSERT_TRUE(WaitFor([&] { return generator.Underruns() >= 1u; }, 10s));
        ASSERT_TRUE(generator.Running());
        EXPECT_FALSE(session.Store().pvtData.pointQueue.IsStarted());

        // The rest comes late.
        ASSERT_EQ(session.SendPvtPointsToDrive(points.data() + 3, c.latePoints), SPOOLER_OK);
        EXPECT_TRUE(WaitFor([&] { return generator.Received().size() == points.size() + 1; }, 5s))
            << generator.Received().size() << " points received";
        EXPECT_TRUE(generator.WaitConsumed(points.size() + 1, 5s));
        EXPECT_FALSE(generator.Running()) << "the drive's motion never ended";
        ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));
        ASSERT_TRUE(session.Manager().WaitForIdle(5s));

        const std::vector<drivesim::PvtPoint> received = generator.Received();
        ASSERT_EQ(received.size(), points.size() + 1);
        for (std::size_t i = 0; i < received.size(); ++i) {
            SCOPED_TRACE(i);
            const std::size_t of = std::min(i, points.size() - 1);
            EXPECT_EQ(received[i].position, static_cast<std::int32_t>(points[of].Position_Abs));
            EXPECT_EQ(received[i].sequence, i);
            EXPECT_EQ(received[i].time, i < points.size() ? 16 : 0);
        }
        EXPECT_EQ(generator.Consumed().size(), received.size());
        EXPECT_EQ(generator.Rejected(), 0u);
        EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
        EXPECT_FALSE(session.Store().pvtData.pointQueue.IsStarted());
        const PvtDataStruct last = session.GetLastPvtPointSentToDrive();
        EXPECT_EQ(last.Position_Abs, points.back().Position_Abs);
        EXPECT_EQ(last.Time, 0.0);
        EXPECT_EQ(last.PvtState, 3);

        // Switching the spooler on again sends nothing more: a pass (with
        // the quick status) finds the motion complete.
        session.EnablePvtSpooler(true);
        ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));
        ASSERT_TRUE(session.Manager().WaitForIdle(5s));
        EXPECT_EQ(generator.Received().size(), received.size());
    }
}

TEST_F(PvtStream, CountQuickStatusAndArming)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(ClientPoint(i, 0.0, 0.01));
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), 5), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator.Held() == 5; }, 10s));
    session.EnablePvtSpooler(false);
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));

    int32_t count = -1;
    EXPECT_EQ(session.GetNumberOfPvtPointsInDrive(&count), PVT_OK);
    EXPECT_EQ(count, 5);
    // An answer that comes late, but within the 150 ms of the count, counts.
    rig_.Sim().SetReplyDelay(60ms);
    count = -1;
    EXPECT_EQ(session.GetNumberOfPvtPointsInDrive(&count), PVT_OK);
    EXPECT_EQ(count, 5);
    rig_.Sim().SetReplyDelay(0ms);
    uint16_t quick = 0;
    EXPECT_EQ(session.GetPvtQuickStatus(&quick), 1u);
    EXPECT_EQ(quick & 0x1F, 5);

    // Arming: input mode 1 becomes 3, written, and the arm command leaves
    // ahead of the waiting points.
    rig_.Store().SetParameterValueInt(0x400001, 1);
    EXPECT_EQ(session.ArmPvtGenerator(), PVT_ARMED);
    int32_t mode = 0;
    rig_.Store().GetParameterValueInt(0x400001, mode);
    EXPECT_EQ(mode, 3);
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));
    const auto settings = rig_.Sim().GetBlockImage(0x48);
    ASSERT_TRUE(settings.has_value());
    ASSERT_GE(settings->size(), 4u);
    EXPECT_EQ((*settings)[2], 3);
    {
        PvtPointQueue& queue = rig_.Store().pvtData.pointQueue;
        auto held = queue.Lock();
        ASSERT_FALSE(queue.points.empty());
        EXPECT_EQ(queue.points.front().kind, PvtPointQueue::kArmPoint);
    }

    // A drive that stays silent: no count within the wait.
    rig_.Sim().SetSilent(true);
    count = 9;
    EXPECT_EQ(session.GetNumberOfPvtPointsInDrive(&count), ERROR_READ_NUMBER_OF_POINTS);
    EXPECT_EQ(count, 9);
    rig_.Sim().SetSilent(false);
}

TEST_F(PvtStream, ALostPollAnswerStopsTheFeedingUntilTheSpoolerIsSwitchedOnAgain)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 20; ++i)
        points.push_back(ClientPoint(i, 0.0, 0.01));
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), 20), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator.Held() == 16; }, 10s));
    ASSERT_EQ(session.GetNumberOfPointsInPvtSpooler(), 4u);

    // Every try of the next poll of the idle link is refused: its answer
    // never comes. (A poll sent by a pass that sent points is followed by
    // the status-word reads, whose passes poll again after the interval.)
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));
    generator.RefuseStatusReads(CCommunicationManager::kDefaultTries);
    ASSERT_TRUE(WaitFor([&] { return generator.StatusReadsRefused() == 3; }, 10s));
    ASSERT_TRUE(session.Manager().IsConnected());
    // The drive makes room; the spooler, still on, does not feed it.
    generator.Drop(8);
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));
    EXPECT_FALSE(WaitFor([&] { return generator.Held() != 8; }, 300ms));
    EXPECT_TRUE(session.Manager().IsPollingEnabled());
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 4u);

    // Switched on again, it polls and sends the rest.
    session.EnablePvtSpooler(true);
    ASSERT_TRUE(WaitFor([&] { return generator.Held() == 12; }, 10s));
    EXPECT_TRUE(WaitFor([&] { return session.GetNumberOfPointsInPvtSpooler() == 0; }, 10s));
    EXPECT_EQ(generator.Received().size(), 20u);
    EXPECT_EQ(generator.Rejected(), 0u);
}

TEST_F(PvtStream, AStopShownInTheDrivesStatusWordEmptiesBothQueues)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 300; ++i)
        points.push_back(ClientPoint(i, 0.0, 0.01));
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), 300), SPOOLER_OK);
    session.StartPvtMotion(0);
    ASSERT_TRUE(generator.WaitConsumed(20, 10s));
    ASSERT_TRUE(session.Manager().IsPollingEnabled());

    // The drive stops the motion: its status word shows the stop bit.
    drivesim::DriveProfile profile = rig_.Profile();
    const std::uint16_t statusWords = sessionrig::SerialIndex(rig_.Store(), 0x400D0000);
    const sessionrig::Images images = sessionrig::DriveImages(
        profile, [](CDriveParameterStore& store) { store.SetParameterValueInt(0xD0005, 0x08); });
    ASSERT_TRUE(images.count(statusWords));
    rig_.Sim().SetBlockImage(statusWords, images.at(statusWords));

    ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
    EXPECT_EQ(session.Store().pvtData.pointQueue.SentSize(), 0u);
    EXPECT_FALSE(session.Store().pvtData.pointQueue.IsStarted());
    EXPECT_LT(generator.Received().size(), points.size());
}

TEST(PvtArming, FirmwareWhoseInputModeStopsAtOneCannotArm)
{
    enginerig::TempFolder folder;
    enginerig::FixedSettings settings(folder.Prefix());
    CDriveSession session(settings);
    session.Store().ApplyFirmwareVersion(FirmwareTextOfLevel(1), false);
    ASSERT_EQ(session.Store().pvtParameters.GetRequestInfo(0x400001, false).binding.maximum.AsInt64(), 1);
    EXPECT_EQ(session.ArmPvtGenerator(), FIRMWARE_DOES_NOT_SUPPORT_PVT_ARM);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
}

TEST_F(PvtStream, ADriveHoldingSixteenGetsNothingAndItsPollsFollowTheInterval)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 30; ++i)
        points.push_back(ClientPoint(3.0 * i, 0.0, 0.01));
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), 30), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator.Held() == 16; }, 10s));
    ASSERT_TRUE(WaitFor([&] { return session.GetNumberOfPointsInPvtSpooler() == 14; }, 10s));
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));

    // The idle link polls; each answer (16 held) sends nothing, and the
    // next poll waits the polling interval after the answer was used.
    rig_.Sim().ClearJournal();
    const auto polls = [&] {
        std::vector<std::chrono::steady_clock::time_point> at;
        for (const drivesim::JournalEntry& e : rig_.Sim().Journal()) {
            EXPECT_NE(e.request.index & 0xFF, drivesim::PvtGenerator::kStreamIndex);
            if (e.request.operation == drivesim::kOperationRead &&
                (e.request.index & 0xFF) == drivesim::PvtGenerator::kStatusIndex)
                at.push_back(e.firstByte);
        }
        return at;
    };
    ASSERT_TRUE(WaitFor([&] { return polls().size() >= 6; }, 20s));
    const std::vector<std::chrono::steady_clock::time_point> at = polls();
    const auto interval = std::chrono::milliseconds(GetSpoolerPollingInterval());
    for (std::size_t i = 1; i < at.size(); ++i)
        // The spooler's tick counts whole milliseconds.
        EXPECT_GE(at[i] - at[i - 1], interval - 1ms) << i;
    EXPECT_EQ(generator.Held(), 16u);
    EXPECT_EQ(generator.Received().size(), 16u);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 14u);
    session.ClearPvtBuffer(true, true);
}

TEST_F(PvtStream, ADriveHoldingTenOfFiftyGetsSixWritesThenThePollAndTheStatusReads)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    std::vector<PvtDataStruct> points;
    for (int i = 0; i < 60; ++i)
        points.push_back(ClientPoint(5.0 * i, 50.0, 0.01));
    // Ten points fill the drive's buffer up to ten (the drive does not run).
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data(), 10), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator.Held() == 10; }, 10s));
    // The fifty are queued whole before the spooler looks at them.
    session.EnablePvtSpooler(false);
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));
    rig_.Sim().ClearJournal();
    ASSERT_EQ(session.SendPvtPointsToDrive(points.data() + 10, 50), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator.Held() == 16; }, 10s));
    ASSERT_TRUE(WaitFor([&] { return session.GetNumberOfPointsInPvtSpooler() == 44; }, 10s));
    // One more pass finds the buffer full: nothing more is sent.
    ASSERT_TRUE(rig_.Sim().WaitForRequests(16, 10s));
    EXPECT_EQ(generator.Held(), 16u);
    EXPECT_EQ(generator.Rejected(), 0u);
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 44u);

    const std::vector<drivesim::JournalEntry> journal = rig_.Sim().Journal();
    std::size_t firstWrite = 0;
    while (firstWrite < journal.size() && journal[firstWrite].request.index != drivesim::PvtGenerator::kStreamIndex)
        ++firstWrite;
    ASSERT_LE(firstWrite + 10, journal.size());
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(journal[firstWrite + i].request.operation, drivesim::kOperationWrite);
        EXPECT_EQ(journal[firstWrite + i].request.index, drivesim::PvtGenerator::kStreamIndex);
    }
    EXPECT_EQ(journal[firstWrite + 6].request.operation, drivesim::kOperationRead);
    EXPECT_EQ(journal[firstWrite + 6].request.index, drivesim::PvtGenerator::kStatusIndex);
    // The drive's status words follow the poll.
    const std::uint16_t statusWords = sessionrig::SerialIndex(rig_.Store(), 0x400D0000);
    for (std::size_t i = 7; i < 10; ++i) {
        EXPECT_EQ(journal[firstWrite + i].request.operation, drivesim::kOperationRead);
        EXPECT_EQ(journal[firstWrite + i].request.index, statusWords);
    }
    // The queue's head was sent: the drive holds points 0 to 15 in order.
    const std::vector<drivesim::PvtPoint> received = generator.Received();
    ASSERT_EQ(received.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(received[i].position, static_cast<std::int32_t>(5 * i));

    // Clearing the spooler switches it off and empties the queue.
    session.ClearPvtBuffer(false, true);
    EXPECT_FALSE(session.Manager().IsPollingEnabled());
    EXPECT_EQ(session.GetNumberOfPointsInPvtSpooler(), 0u);
}

TEST_F(PvtStream, ARefusedPointWriteIsReportedOnceAndTheTicketsDoNotPileUp)
{
    drivesim::PvtGenerator generator(rig_.Sim(), kStepsPerSecond);
    CDriveSession& session = rig_.Session();
    // Every try of the one point is refused.
    generator.RefuseWrites(CCommunicationManager::kDefaultTries);
    const PvtDataStruct one = ClientPoint(1.0, 0.0, 0.01);
    ASSERT_EQ(session.SendPvtPointsToDrive(&one, 1), SPOOLER_OK);
    ASSERT_TRUE(WaitFor([&] { return generator.Rejected() == 3; }, 10s));
    ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 10s));
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), ERROR_SENDING_POINTS);
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), PVT_OK);
    EXPECT_EQ(session.Manager().PendingPointWrites(), 0u);

    // A long stream keeps no statuses behind and reports success: the
    // manager's ticket statuses stay few while the points pass.
    constexpr int kPoints = 10000;
    const std::size_t before = session.Manager().RecordedTicketStatuses();
    std::vector<PvtDataStruct> many;
    for (int i = 0; i < kPoints; ++i)
        many.push_back(ClientPoint(i, 0.0, 1.0 / kStepsPerSecond));
    many.push_back(ClientPoint(kPoints, 0.0, 0.0, static_cast<PVT_STATE>(3)));
    ASSERT_EQ(session.SendPvtPointsToDrive(many.data(), static_cast<int32_t>(many.size())), SPOOLER_OK);
    session.StartPvtMotion(0);
    // The simulated drive moves its points on as it is asked; the statuses
    // are sampled between those steps.
    std::size_t most = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    bool consumed = false;
    while (!consumed && std::chrono::steady_clock::now() < deadline) {
        consumed = generator.WaitConsumed(many.size(), 5ms);
        most = std::max(most, session.Manager().RecordedTicketStatuses());
    }
    ASSERT_TRUE(consumed);
    ASSERT_TRUE(WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, 30s));
    ASSERT_TRUE(session.Manager().WaitForIdle(5s));
    EXPECT_LE(most, before + 32) << "statuses recorded and not taken at once";
    EXPECT_EQ(session.GetStatusOfPvtPointsSent(), PVT_OK);
    EXPECT_EQ(session.Manager().PendingPointWrites(), 0u);
    // What is left: at most the status of the last poll.
    EXPECT_LE(session.Manager().RecordedTicketStatuses(), before + 1);
    EXPECT_EQ(generator.Rejected(), 3u);
    EXPECT_EQ(generator.Received().size(), many.size());
}

TEST(PvtConversions, BothWaysWithSaturationAndNaN)
{
    const double tb = 4000.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool can;
        bool raw;
        double time;
        double velocity;
        double timeBase;
        int32_t driveTime;
        double driveVelocity;
    };
    const Case cases[] = {
        {false, false, 0.25, 100.0, tb, 1000, 1638.4},
        {true, false, 0.25, 100.0, tb, 250, 6.4},
        {true, true, 0.25, 100.0, tb, 250, 100.0},
        {false, false, nan, nan, tb, 0, 0.0},
        {false, false, inf, 1e30, tb, INT32_MAX, 2147483647.0},
        {false, false, -inf, -1e30, tb, INT32_MIN, -2147483648.0},
        {false, false, 1e12, 1.0, tb, INT32_MAX, 16.384},
        {true, false, 1e12, 1e30, tb, INT32_MAX, 8388607.0},
        {true, false, 0.5, -1e30, tb, 500, -8388608.0},
        // A time base still 0: the velocity saturates instead of wrapping.
        {false, false, 0.5, 10.0, 0.0, 0, 2147483647.0},
        {true, false, 0.5, -10.0, 0.0, 500, -8388608.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.velocity) + (c.can ? " CAN" : " serial"));
        PvtDataStruct p = ClientPoint(123.0, c.velocity, c.time);
        const PvtPointRecord r = CDriveSession::PvtRecordOf(p, c.timeBase, c.can, c.raw);
        EXPECT_EQ(r.time, c.driveTime);
        EXPECT_DOUBLE_EQ(r.velocity, c.driveVelocity);
        EXPECT_EQ(r.absolutePosition, 123.0);
        if (c.timeBase != 0.0 && std::isfinite(c.time) && std::abs(c.time) < 100.0 && std::abs(c.velocity) < 1e6) {
            const PvtDataStruct back = CDriveSession::PvtPointOf(r, c.timeBase, c.can, c.raw);
            EXPECT_DOUBLE_EQ(back.Time, c.time);
            EXPECT_NEAR(back.Velocity, c.velocity, 1e-9);
        }
    }
}

TEST(PvtQuickStatus, ComposedFromTheStatusWordsAndTheCount)
{
    EXPECT_EQ(CDriveSession::ComposePvtQuickStatus(5, 0x5001, 0x40, 7), 0x9137);
    EXPECT_EQ(CDriveSession::ComposePvtQuickStatus(0, 0, 0, 0x3F), 0x1F);
}

TEST(PvtQuickStatus, ADriveWithoutTheQuickStatusWordHasItComposedFromItsReadings)
{
    // Level 10 has no quick status word: the session reads the status
    // words, the PVT status word and the count, and composes the word.
    SessionRig rig(sessionrig::ProfileOfLevel(10));
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();
    ASSERT_FALSE(session.IsAvailable(0x510000));
    const std::uint16_t statusWords = sessionrig::SerialIndex(rig.Store(), 0x400D0000);
    ASSERT_NE(statusWords, 0);
    std::vector<std::uint8_t> words(12, 0);
    words[0] = 5;     // 0xD0000
    words[8] = 0x01;  // 0xD0004 = 0x5001
    words[9] = 0x50;
    rig.Sim().SetBlockImage(statusWords, words);
    rig.Sim().SetBlockImage(drivesim::PvtGenerator::kStatusIndex, {0x40, 0, 7, 0, 0, 0});
    uint16_t quick = 0;
    EXPECT_EQ(session.GetPvtQuickStatus(&quick), 1u);
    EXPECT_EQ(quick, 0x9137);
    // A drive that does not answer the count: result 0.
    rig.Sim().SetSilent(true);
    EXPECT_EQ(session.GetPvtQuickStatus(&quick), 0u);
    rig.Sim().SetSilent(false);
}

}  // namespace
