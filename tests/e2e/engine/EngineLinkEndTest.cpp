// How the message engine ends its link against the drive simulator over a
// pty: a wind-down that waits out the message in flight and leaves the port
// closed and free, stops of the communication thread that end every ticket,
// and a port that is lost (the drive hangs up its side of the line).

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "platform/serial/SerialPort.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {

using drivesim::Fault;
using drivesim::FaultKind;
using namespace enginerig;
using M = CCommunicationManager;
namespace ts = ticket_status;

const Fault kNoReply{FaultKind::NoReply};

// Whether any descriptor of this process still refers to `path`.
bool HoldsDescriptorOf(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.rfind(path, 0) == 0)
            return true;
    }
    return false;
}

// Whether another program could open the device now (it is not locked).
bool DeviceIsFree(const std::string& path)
{
    qvx::serial::SerialPort other;
    return other.Open(path);
}

std::size_t Writes(EngineRig& rig, std::uint16_t block)
{
    std::size_t n = 0;
    for (const drivesim::Request& r : rig.RequestsFor(block))
        n += r.operation == 2 ? 1 : 0;
    return n;
}

class EngineLinkEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
        ASSERT_TRUE(rig.Connect());
    }

    EngineRig rig;
};

// The wind-down waits until the message in flight has had all its tries
// (their pauses included), and what it raised has been told; then the port
// is closed and free, and stays so: no try of the old message, no event, no
// probe opens it again. Only an explicit open does.
TEST_F(EngineLinkEnd, ADrainWaitsOutEveryTryAndThePortStaysClosedAndFree)
{
    M& m = rig.Manager();
    const std::size_t before = rig.RequestsFor(kDataBlock).size();
    for (int i = 0; i < M::kDefaultTries; ++i)
        rig.Sim().QueueFault(kNoReply);
    const std::size_t taken = rig.Sim().Journal().size();
    ASSERT_TRUE(m.QueueRead(Id(kDataBlock)));
    const std::uint32_t behind = m.QueueVerifiedRead(Id(kReadOnlyBlock));
    ASSERT_NE(behind, 0u);
    ASSERT_TRUE(rig.Sim().WaitForRequests(taken + 1, 10s));  // the first try is on the wire

    EXPECT_TRUE(m.DrainQueue());
    // All of it happened before the return.
    EXPECT_EQ(rig.RequestsFor(kDataBlock).size() - before, 3u);
    EXPECT_EQ(rig.Events().Events(), (std::vector<Event>{{MESSAGE_WRONG_SIZE_EVENT, 0}}));
    std::int32_t status = 0;
    EXPECT_TRUE(m.TakeTicketStatus(behind, &status));
    EXPECT_EQ(status, ts::kAbandoned);
    EXPECT_FALSE(m.IsBusy());
    EXPECT_TRUE(DeviceIsFree(rig.Port()));

    // Nothing follows: a wait as long as two more tries brings no request
    // and no event, and the device stays free.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(rig.RequestsFor(kDataBlock).size() - before, 3u);
    EXPECT_EQ(rig.Events().Events().size(), 1u);
    EXPECT_TRUE(DeviceIsFree(rig.Port()));

    // A probe sends nothing on the closed port; an explicit open brings the
    // link back.
    const std::size_t probes = rig.Sim().Journal().size();
    EXPECT_FALSE(rig.Connect(1));
    EXPECT_EQ(rig.Sim().Journal().size(), probes);
    EXPECT_TRUE(DeviceIsFree(rig.Port()));
    ASSERT_EQ(OpenLinkPort(&rig.Link()), INTERFACE_OK);
    EXPECT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);
}

// A message that the drive does not answer stays busy from its first try
// to the end of its last, the pauses between tries included: whoever waits
// for the link to fall quiet never sees it idle in between.
TEST_F(EngineLinkEnd, AMessageStaysBusyBetweenItsTries)
{
    M& m = rig.Manager();
    const std::size_t before = rig.RequestsFor(kDataBlock).size();
    for (int i = 0; i < M::kDefaultTries; ++i)
        rig.Sim().QueueFault(kNoReply);
    const std::size_t taken = rig.Sim().Journal().size();
    ASSERT_TRUE(m.QueueRead(Id(kDataBlock)));
    ASSERT_TRUE(rig.Sim().WaitForRequests(taken + 1, 10s));
    // Looked at until the drive has taken the last try.
    int idleSeen = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (rig.RequestsFor(kDataBlock).size() - before < 3 && std::chrono::steady_clock::now() < deadline) {
        if (!m.IsBusy())
            ++idleSeen;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(rig.RequestsFor(kDataBlock).size() - before, 3u);
    EXPECT_EQ(idleSeen, 0);
    EXPECT_TRUE(m.WaitForIdle(10s));
    EXPECT_FALSE(m.IsBusy());
}

// An interface switch while a message is between its tries ends it and
// every verified request waiting behind it as abandoned, before the switch
// returns; nothing of it stays busy.
TEST_F(EngineLinkEnd, ASwitchBetweenTriesEndsTheMessageAndEveryWaitingTicket)
{
    M& m = rig.Manager();
    // About 345 ms a try at 1200 baud: the switch lands within the tries.
    m.SetBaudRate("1200");
    for (int i = 0; i < M::kDefaultTries; ++i)
        rig.Sim().QueueFault(kNoReply);
    const std::size_t taken = rig.Sim().Journal().size();
    const std::uint32_t inFlight = m.QueueVerifiedRead(Id(kDataBlock));
    const std::uint32_t waiting = m.QueueVerifiedWrite(Id(kLargeBlock));
    ASSERT_TRUE(m.QueueRead(Id(kOddBlock)));
    ASSERT_NE(inFlight, 0u);
    ASSERT_NE(waiting, 0u);
    ASSERT_TRUE(rig.Sim().WaitForRequests(taken + 1, 10s));

    ASSERT_EQ(m.SetDriveCommunicationInterface(RS_232), INTERFACE_OK);
    std::int32_t status = 0;
    EXPECT_TRUE(m.TakeTicketStatus(inFlight, &status));
    EXPECT_EQ(status, ts::kAbandoned);
    status = 0;
    EXPECT_TRUE(m.TakeTicketStatus(waiting, &status));
    EXPECT_EQ(status, ts::kAbandoned);
    EXPECT_FALSE(m.IsBusy());
    EXPECT_FALSE(m.IsReadBackPending());
    EXPECT_EQ(m.QueueLength(), 0u);
    EXPECT_EQ(Writes(rig, kLargeBlock), 0u);

    // The new transport comes up on request.
    rig.Sim().ClearFaults();
    m.SetBaudRate("9600");
    ASSERT_EQ(m.SetComPort(rig.Port()), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);
}

// A stop asked for while the thread builds a message it just took ends that
// message too: its ticket is abandoned, nothing stays busy, and a wind-down
// afterwards does not wait for it.
TEST_F(EngineLinkEnd, AStopWhileAMessageIsBuiltEndsIt)
{
    M& m = rig.Manager();
    rig.Store().GateNextPacking(kDataBlock);
    const std::uint32_t ticket = m.QueueVerifiedWrite(Id(kDataBlock));
    ASSERT_NE(ticket, 0u);
    ASSERT_TRUE(rig.Store().WaitUntilPackingGated(10s));

    auto switching = std::async(std::launch::async, [&] { return m.SetDriveCommunicationInterface(RS_232); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!m.IsStopRequested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(m.IsStopRequested());
    rig.Store().OpenPackingGate();
    EXPECT_EQ(switching.get(), INTERFACE_OK);

    std::int32_t status = 0;
    EXPECT_TRUE(m.TakeTicketStatus(ticket, &status));
    EXPECT_EQ(status, ts::kAbandoned);
    EXPECT_FALSE(m.IsBusy());
    EXPECT_EQ(Writes(rig, kDataBlock), 0u);
    // A message left busy would hold the wind-down until its limit ran out.
    EXPECT_TRUE(m.DrainQueue());
}

// The drive hangs up its side of the line while a message waits for its
// answer: the link is down at once, without a retry on the dead line; the
// message and every verified request behind it end as abandoned, the owner
// is told once, and the dead descriptor is closed. A probe cannot revive the
// lost port; the device back, an explicit open and a probe bring the link up.
TEST_F(EngineLinkEnd, APortLossEndsTheLinkAtOnceAndIsToldOnce)
{
    M& m = rig.Manager();
    const std::size_t before = rig.RequestsFor(kDataBlock).size();
    ASSERT_TRUE(rig.Pause(kReadOnlyBlock));
    rig.Sim().QueueFault(Fault{FaultKind::Disconnect});
    const std::uint32_t lost = m.QueueVerifiedRead(Id(kDataBlock));
    const std::uint32_t behind = m.QueueVerifiedWrite(Id(kLargeBlock));
    ASSERT_TRUE(m.QueueRead(Id(kOddBlock)));
    rig.Resume();

    EXPECT_EQ(rig.Status(lost), ts::kAbandoned);
    EXPECT_EQ(rig.Status(behind), ts::kAbandoned);
    EXPECT_TRUE(m.WaitForIdle(10s));
    EXPECT_FALSE(m.IsConnected());
    EXPECT_TRUE(rig.Sim().IsHungUp());
    EXPECT_EQ(rig.RequestsFor(kDataBlock).size() - before, 1u);
    EXPECT_EQ(Writes(rig, kLargeBlock), 0u);
    rig.Events().WaitForEvents(1);  // the dispatcher's thread delivers it
    EXPECT_EQ(rig.Events().Events(), (std::vector<Event>{{MESSAGE_WRONG_SIZE_EVENT, 0}}));
    EXPECT_FALSE(HoldsDescriptorOf(rig.Port()));

    EXPECT_FALSE(rig.Connect(1));
    EXPECT_EQ(OpenLinkPort(&rig.Link()), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(m.QueueRead(Id(kDataBlock)), false);

    // The device may come back under the same path, which the port name
    // then keeps: the explicit open is what brings the port back.
    const std::string back = rig.Sim().StartPty();
    m.SetComPort(back);
    ASSERT_EQ(OpenLinkPort(&rig.Link()), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);
    EXPECT_TRUE(m.WaitForIdle(10s));
    EXPECT_EQ(rig.Events().Events().size(), 1u);
}

}  // namespace
