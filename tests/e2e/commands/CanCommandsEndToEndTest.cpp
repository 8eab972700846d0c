// The bridge commands and the CAN frame methods of a drive-access object on
// a virtual CAN bus, against the simulated CANopen node and its CiA 402
// state machine.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/session/DriveSession.h"
#include "server/session/Pellix.h"
#include "server/store/DriveParameterStore.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace std::chrono_literals;
using drivesim::CanOpenNode;
using State = drivesim::Cia402StateMachine::State;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kNode = 5;

Bytes Text(const std::string& text, std::size_t size)
{
    Bytes bytes(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size), bytes.begin());
    return bytes;
}

class CanCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-cancommands-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        qvx::can::SetVirtualCanFolder(folder_ + "/can");

        node_.SetObject(0x2081, 1, {2, 0, 0, 0, 0, 0});
        node_.SetObject(0x208D, 1, Text(firmware_, 32));
        ASSERT_TRUE(node_.Start(0, canBITRATE_1M));

        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix_), S_OK);
        object_ = static_cast<CPellix*>(pellix_.p);
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        ASSERT_EQ(pellix_->SetDriveCommunicationInterface(CAN_KVASER, &error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
        CComBSTR port(u"0");
        ASSERT_EQ(pellix_->SetComPort(port.m_str, &error), S_OK);
        CComBSTR rate(u"1000000");
        ASSERT_EQ(pellix_->SetBaudRate(rate.m_str, &error), S_OK);
        ASSERT_EQ(pellix_->InitComPort(&error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
        ASSERT_EQ(pellix_->SetDriveAddress(kNode), S_OK);
        ASSERT_EQ(pellix_->AttemptToConnect(), S_OK);
        LONG status = 0;
        ASSERT_EQ(pellix_->GetConnectionStatus(&status), S_OK);
        ASSERT_EQ(status, 1);
    }
    void TearDown() override
    {
        pellix_.Release();
        node_.Stop();
        qvx::can::SetVirtualCanFolder("");
        ::unsetenv("QVX_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The identity the connection probe reads: a CANopen firmware whose
    // family has the controlword and the statusword.
    std::string firmware_ = "SSL300EE 2.6";
    CanOpenNode node_{nullptr, kNode, 1};
    std::string folder_;
    CComPtr<IPellix> pellix_;
    CPellix* object_ = nullptr;
};

// The power-up from each state the statusword can show: the controlwords
// sent, and where the drive's state machine ends.
TEST_F(CanCommands, TheEnableRunsThePowerUpFromTheStatusWord)
{
    struct Case {
        const char* name;
        State start;
        std::vector<std::uint16_t> sent;
        State end;
    };
    const std::vector<Case> cases = {
        {"fault", State::Fault, {0x00, 0x80, 0x06, 0x07, 0x0F}, State::OperationEnabled},
        {"switch on disabled", State::SwitchOnDisabled, {0x06, 0x07, 0x0F}, State::OperationEnabled},
        {"ready to switch on", State::ReadyToSwitchOn, {0x07, 0x0F}, State::OperationEnabled},
        {"switched on", State::SwitchedOn, {0x0F}, State::OperationEnabled},
        {"operation enabled", State::OperationEnabled, {0x0F}, State::OperationEnabled},
        {"not ready to switch on", State::NotReadyToSwitchOn, {0x0F}, State::NotReadyToSwitchOn},
        {"quick stop active", State::QuickStopActive, {0x0F}, State::OperationEnabled},
    };
    drivesim::Cia402StateMachine& power = node_.PowerStateMachine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power.SetState(c.start);
        power.ClearControlWords();
        ASSERT_EQ(pellix_->CommandEnableBridge(), S_OK);
        ASSERT_TRUE(object_->Session().Manager().WaitForIdle(20s));
        EXPECT_EQ(power.ControlWords(), c.sent);
        EXPECT_EQ(power.GetState(), c.end);
    }
}

TEST_F(CanCommands, TheDisableSendsDisableVoltage)
{
    drivesim::Cia402StateMachine& power = node_.PowerStateMachine();
    power.SetState(State::OperationEnabled);
    ASSERT_EQ(pellix_->CommandDisableBridge(), S_OK);
    ASSERT_TRUE(object_->Session().Manager().WaitForIdle(20s));
    EXPECT_EQ(power.ControlWords(), std::vector<std::uint16_t>{0x00});
    EXPECT_EQ(power.GetState(), State::SwitchOnDisabled);
}

// The frame methods on a drive whose firmware has the raw message block.
class CanFrames : public CanCommands {
protected:
    CanFrames() { firmware_ = "QVX300 2304.0 0"; }
};

// A frame for COB-ID 0x605: its bytes in the message block, the frame on
// the bus with the data length's bytes only.
TEST_F(CanFrames, AFrameGoesOutWithItsLengthAndZerosAfterTheData)
{
    // A newer object on a serial link: the frame methods ask their own
    // session's link, not the newest one.
    CComPtr<IPellix> newer;
    ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&newer), S_OK);
    node_.ClearHeard();
    BYTE data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    ULONG status = 77;
    ASSERT_EQ(pellix_->SendWriteMessage(0x605, data, 3, &status), S_OK);
    EXPECT_EQ(status, 0u);
    {
        CDriveParameterStore& store = object_->Session().Store();
        std::lock_guard guard(store.StoreLock());
        EXPECT_EQ(store.transmitMessage.GetMessageBytes(), (Bytes{0x05, 0x86, 3, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0}));
    }
    ASSERT_TRUE(node_.WaitForHeard(1, 5s));
    bool seen = false;
    for (const drivesim::CanFrameRecord& frame : node_.HeardFrames())
        if (frame.id == 0x605 && frame.data == Bytes{0x11, 0x22, 0x33})
            seen = true;
    EXPECT_TRUE(seen);
}

// A frame of four data bytes read with LengthOfData 4: the bytes and their
// count, also after a raw message that asked for another reply length.
TEST_F(CanFrames, AFrameIsReadAtItsOwnLength)
{
    // An upload of the six-byte object 0x2081 sub-index 1, answered.
    BYTE raw[6] = {kNode, 0, 0x81, 0x20, 1, 0};
    LONG result = -1;
    ASSERT_EQ(pellix_->SendMessageToDrive(1, raw, 5, 6, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(raw[0], 2);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(node_.SendFrame(0x1A5, {0xA1, 0xB2, 0xC3, 0xD4}));
        BYTE data[8] = {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
        LONG received = -1;
        ULONG status = 77;
        ASSERT_EQ(pellix_->SendReadMessage(0x1A5, data, 4, &received, &status), S_OK);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(received, 4);
        EXPECT_EQ(Bytes(data, data + 8), (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xEE, 0xEE, 0xEE, 0xEE}));
    }
}

// A frame whose caller gave up while it waited in the queue is withdrawn:
// the next frame's bytes never leave under it, and it never leaves at all.
TEST_F(CanFrames, AFrameGivenUpIsNeverSentWithTheNextFramesBytes)
{
    CDriveSession& session = object_->Session();
    // The bus is busy: a read the drive answers only when the test lets it.
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    node_.SetObjectDevice(0x2081, 1,
                          [&](std::vector<std::uint8_t>* value) {
                              std::unique_lock guard(lock);
                              changed.wait_for(guard, 20s, [&] { return open; });
                              *value = {2, 0, 0, 0, 0, 0};
                              return 0u;
                          },
                          {});
    session.Manager().ExtendTimeOut();
    uint32_t read = 0;
    ASSERT_TRUE(session.QueueVerifiedRead(0x200000, &read));
    node_.ClearHeard();

    BYTE first[8] = {0x11, 0x11};
    ULONG status = 77;
    ASSERT_EQ(pellix_->SendWriteMessage(0x510, first, 2, &status), S_OK);
    EXPECT_EQ(status, 2u) << "not sent within its wait";

    ULONG secondStatus = 77;
    std::thread second([&] {
        BYTE data[8] = {0x22, 0x22};
        pellix_->SendWriteMessage(0x520, data, 2, &secondStatus);
    });
    // The bus frees once the second frame waits in the block.
    const Bytes secondFrame = {0x20, 0x85, 2, 0x22, 0x22, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard guard(session.Store().StoreLock());
            if (session.Store().transmitMessage.GetMessageBytes() == secondFrame)
                break;
        }
        std::this_thread::sleep_for(1ms);
    }
    {
        std::lock_guard guard(lock);
        open = true;
    }
    changed.notify_all();
    second.join();
    // The second frame has its own 500 ms wait, which a loaded machine can
    // spend before the bus frees: it is then withdrawn too, and nothing of
    // either frame may reach the bus.
    EXPECT_TRUE(secondStatus == 0u || secondStatus == 2u) << secondStatus;
    std::int32_t readStatus = 0;
    EXPECT_TRUE(session.WaitForTicket(read, &readStatus));
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    session.Manager().SetNormalTimeOut();

    // The node hears on its own thread: a frame the link has sent may reach
    // it a little later. Frames keep their order on the bus, so anything sent
    // before the second frame is heard by the time it is.
    std::vector<std::pair<std::uint32_t, Bytes>> raw;
    for (int i = 0; i < 5000; ++i) {
        raw.clear();
        for (const drivesim::CanFrameRecord& frame : node_.HeardFrames())
            if (frame.id == 0x510 || frame.id == 0x520)
                raw.emplace_back(frame.id, frame.data);
        if (secondStatus != 0u || !raw.empty())
            break;
        std::this_thread::sleep_for(1ms);
    }
    if (secondStatus == 0u)
        EXPECT_EQ(raw, (std::vector<std::pair<std::uint32_t, Bytes>>{{0x520, {0x22, 0x22}}}));
    else
        EXPECT_TRUE(raw.empty()) << "a withdrawn frame reached the bus";
}

}  // namespace
