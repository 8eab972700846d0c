// The drive session over USB (a virtual adapter whose byte stream is the
// simulator's pty) and over Ethernet (UDP to the simulator on a loopback
// address): the probe, a project read, block writes, a connect that writes
// the project, and the drive's faults as the session reports them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interfaces/PellixTypes.h"
#include "platform/usb/VirtualAdapterLibrary.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/UdpDrivePort.h"

namespace {

using namespace sessionrig;

constexpr std::uint32_t kInputCountId = 0x5F0000;
constexpr std::uint32_t kOutputCountId = 0x5F0002;
constexpr std::uint32_t kGearBlockId = 0x405F0000;
constexpr std::uint32_t kAccessControlId = 0x450000;
constexpr std::uint32_t kUsbLocation = 0x02000013;

enum class Way { Usb, Ethernet };

std::string Name(Way way)
{
    return way == Way::Usb ? "Usb" : "Ethernet";
}

void ChangeDriveValues(CDriveParameterStore& store)
{
    store.SetParameterValueInt(kInputCountId, 1234);
    store.SetParameterValueInt(kOutputCountId, -4321);
}

std::int32_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    std::int32_t value = 0;
    store.GetParameterValueInt(id, value);
    return value;
}

drivesim::DriveProfile WithoutStorageAreas()
{
    drivesim::DriveProfile profile;
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    return profile;
}

// A session joined to the simulator over USB or Ethernet.
class TransportRig {
public:
    explicit TransportRig(Way way, drivesim::DriveProfile profile = WithoutStorageAreas(),
                          const std::function<void(CDriveParameterStore&)>& change = {})
        : profile_(std::move(profile)),
          settings_(folder_.Prefix()),
          drive_(RigSetup(profile_, change, drivesim::DriveBehaviours::None())),
          sim_(drive_.Sim()),
          session_(settings_)
    {
        session_.SetErrorCallback(
            [this](std::int32_t code, std::int32_t value) { events_.ErrorEventCallback(code, value); });
        FitVoltageLimits(session_.Store());
        if (way == Way::Usb) {
            setupCode_ = session_.SetDriveCommunicationInterface(USB);
            adapters_ = std::make_shared<qvx::usb::VirtualAdapterLibrary>(
                std::vector<qvx::usb::VirtualAdapter>{{"QX Servo Drive", "SIM", kUsbLocation, sim_.StartPty()}});
            qvx::usb::InstallAdapters(adapters_);
            if (setupCode_ == INTERFACE_OK)
                setupCode_ = session_.SetComPort(std::to_string(kUsbLocation));
        } else {
            setupCode_ = session_.SetDriveCommunicationInterface(ETHERNET);
            udp_ = std::make_unique<drivesim::UdpDrivePort>(sim_);
            if (setupCode_ == INTERFACE_OK)
                setupCode_ = session_.SetComPort(udp_->PortText());
        }
    }

    ~TransportRig()
    {
        session_.Disconnect();
        udp_.reset();
        sim_.Stop();
        if (adapters_)
            qvx::usb::InstallAdapters(nullptr);
    }

    std::int32_t SetupCode() const { return setupCode_; }
    bool Connect()
    {
        session_.AttemptToConnect();
        return session_.IsConnected();
    }

    CDriveSession& Session() { return session_; }
    CDriveParameterStore& Store() { return session_.Store(); }
    drivesim::DriveSimulator& Sim() { return sim_; }
    drivesim::UdpDrivePort& Udp() { return *udp_; }
    EventRecorder& Events() { return events_; }
    const TempFolder& Folder() const { return folder_; }
    qvx::usb::VirtualAdapterLibrary* Adapters() { return adapters_.get(); }

    std::vector<std::uint16_t> WrittenBlocks()
    {
        std::vector<std::uint16_t> blocks;
        CDriveParameterStore& store = Store();
        for (std::uint32_t id = store.StartWriteIteration(); id != 0; id = store.NextWritableBlock())
            if (store.GetRequestDescriptor(1, id).address != 0)
                blocks.push_back(SerialIndex(store, id));
        return blocks;
    }

private:
    drivesim::DriveProfile profile_;
    TempFolder folder_;
    FixedSettings settings_;
    // The profile over the reference images, no behaviours: the tests look at the transports.
    drivesim::SimulatedDrive drive_;
    drivesim::DriveSimulator& sim_;
    std::shared_ptr<qvx::usb::VirtualAdapterLibrary> adapters_;
    std::unique_ptr<drivesim::UdpDrivePort> udp_;
    EventRecorder events_;
    CDriveSession session_;
    std::int32_t setupCode_ = -1;
};

class SessionOverTransports : public ::testing::TestWithParam<Way> {};

// Reads the gearing block with a ticket: the ticket's final status.
std::int32_t ReadGearing(TransportRig& rig)
{
    std::uint32_t ticket = 0;
    if (!rig.Session().QueueVerifiedRead(kGearBlockId, &ticket))
        return -1;
    std::int32_t status = -1;
    return rig.Session().WaitTicket(ticket, 30s, &status) ? status : -2;
}

TEST_P(SessionOverTransports, ConnectsReadsTheProjectAndWritesBlocks)
{
    TransportRig rig(GetParam(), WithoutStorageAreas(), ChangeDriveValues);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(std::string(rig.Store().GetDriveVersionText().c_str()), "QVX300 2304.0 0");
    if (rig.Adapters()) {
        EXPECT_EQ(rig.Adapters()->RecordOf(kUsbLocation).opens,
                  std::vector<std::string>{"location:" + std::to_string(kUsbLocation)});
    }

    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 1234);
    EXPECT_EQ(Int(rig.Store(), kOutputCountId), -4321);

    // A block written with a ticket, and read back from the drive.
    ASSERT_EQ(rig.Store().SetParameterValueInt(kInputCountId, 777), 0);
    std::uint32_t ticket = 0;
    ASSERT_TRUE(rig.Session().QueueVerifiedWrite(kGearBlockId, &ticket));
    std::int32_t status = -1;
    ASSERT_TRUE(rig.Session().WaitTicket(ticket, 30s, &status));
    EXPECT_EQ(status, 1);
    rig.Store().SetParameterValueInt(kInputCountId, 0);
    EXPECT_EQ(ReadGearing(rig), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 777);
    EXPECT_EQ(Int(rig.Store(), kOutputCountId), -4321);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

// A connect with a project writes the project into the drive; only RS-232
// writes the access control.
TEST_P(SessionOverTransports, AConnectWithAProjectWritesItWithoutTheAccessControl)
{
    TransportRig rig(GetParam(), WithoutStorageAreas(), ChangeDriveValues);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    const std::string project = rig.Folder().File("axis.kdf").string();
    ASSERT_TRUE(rig.Session().SaveProject(project, 0));

    const std::uint16_t gearIndex = SerialIndex(rig.Store(), kGearBlockId);
    ASSERT_NE(gearIndex, 0);
    const Bytes gearing = *rig.Sim().GetBlockImage(gearIndex);
    rig.Sim().SetBlockImage(gearIndex, Bytes(gearing.size(), 0));
    rig.Sim().ClearJournal();
    ASSERT_EQ(ConnectWithProject(rig.Session(), project), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(10s));
    EXPECT_EQ(rig.Sim().GetBlockImage(gearIndex), gearing);
    const std::uint16_t accessIndex =
        static_cast<std::uint16_t>(rig.Store().GetRequestDescriptor(0, kAccessControlId).address & 0xFF);
    ASSERT_NE(accessIndex, 0);
    ASSERT_FALSE(rig.Sim().Journal().empty());
    for (const drivesim::JournalEntry& entry : rig.Sim().Journal())
        EXPECT_FALSE(entry.request.operation == drivesim::kOperationWrite && entry.request.index == accessIndex);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

INSTANTIATE_TEST_SUITE_P(Ways, SessionOverTransports, ::testing::Values(Way::Usb, Way::Ethernet),
                         [](const auto& info) { return Name(info.param); });

TEST(SessionOverEthernet, DriveFaultsReachTheSession)
{
    TransportRig rig(Way::Ethernet, WithoutStorageAreas(), ChangeDriveValues);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());

    // No answer: three tries, then the wrong-size event.
    for (int i = 0; i < 3; ++i)
        rig.Sim().QueueFault({drivesim::FaultKind::NoReply});
    rig.Sim().ClearJournal();
    ASSERT_TRUE(rig.Session().QueueWrite(kInputCountId));
    ASSERT_TRUE(rig.Events().WaitForEvents(1, 30s));
    EXPECT_EQ(rig.Events().Events().front().code, MESSAGE_WRONG_SIZE_EVENT);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(10s));
    EXPECT_EQ(rig.Sim().Journal().size(), 3u);
    EXPECT_EQ(rig.Sim().PendingFaults(), 0u);

    // A drive status other than success: its event with the status; the
    // link stays.
    ASSERT_TRUE(rig.Connect());
    const std::size_t before = rig.Events().Events().size();
    for (int i = 0; i < 3; ++i)
        rig.Sim().QueueFault({drivesim::FaultKind::Status, 5});
    ASSERT_TRUE(rig.Session().QueueWrite(kInputCountId));
    ASSERT_TRUE(rig.Events().WaitForEvents(before + 1, 30s));
    EXPECT_EQ(rig.Events().Events().back(), (Event{STATUS_ERROR_EVENT, 5}));
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(10s));
    EXPECT_TRUE(rig.Session().IsConnected());
    EXPECT_EQ(ReadGearing(rig), 1);
}

// An answer that comes after its wait ran out, while the manager pauses
// before the next try, is drained with the rest of the queue: the next
// messages take their own answers, never the stale one.
TEST(SessionOverEthernet, ALateAnswerIsDrainedAndNeverTakenForTheNextOne)
{
    TransportRig rig(Way::Ethernet, WithoutStorageAreas(), ChangeDriveValues);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(10s));
    const std::uint16_t gearIndex = SerialIndex(rig.Store(), kGearBlockId);
    ASSERT_NE(gearIndex, 0);
    const std::int32_t expected = static_cast<std::int32_t>(rig.Sim().GetBlockImage(gearIndex)->size()) + 5;
    const std::int32_t wait =
        CCommunicationManager::ReplyTimeOut(expected, 9600, CCommunicationManager::kNormalTimeOut);

    // Late by a little more than the wait: in the pause after the failed try.
    rig.Sim().QueueFault({drivesim::FaultKind::LateReply, wait + 25});
    rig.Store().SetParameterValueInt(kInputCountId, 0);
    EXPECT_EQ(ReadGearing(rig), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 1234);

    // The next messages: a write of another value, then a read; each takes
    // its own answer.
    rig.Sim().SetBlockImage(gearIndex, Bytes(rig.Sim().GetBlockImage(gearIndex)->size(), 0));
    EXPECT_EQ(ReadGearing(rig), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 0);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

}  // namespace

namespace {

// The serial line settings that SetBaudRate keeps, by interface type: the
// RS-232 code for RS-232 and USB, the RS-485 code for RS-485, neither for
// the others.
TEST(SessionCommSettings, SetBaudRateKeepsTheRateOfTheLineInUse)
{
    const struct {
        std::int32_t type;
        std::uint32_t rs232;
        std::uint32_t rs485;
    } cases[] = {
        {RS_232, 3, 0}, {USB, 3, 0}, {RS_485, 0, 3}, {COMM_GATEWAY, 0, 0}, {ETHERNET, 0, 0}, {POWER_LINK, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TempFolder folder;
        FixedSettings settings(folder.Prefix());
        CDriveSession session(settings);
        ASSERT_EQ(session.SetDriveCommunicationInterface(c.type), INTERFACE_OK);
        session.SetBaudRate("57600");
        EXPECT_EQ(session.Store().rs232Data.rs232BaudRateCode, c.rs232);
        EXPECT_EQ(session.Store().rs232Data.rs485BaudRateCode, c.rs485);
    }
}

// A project opened while not connected gives the link the rate of the line
// in use: the RS-232 rate for RS-232 and USB, the RS-485 rate for RS-485.
TEST(SessionCommSettings, OpeningAProjectOfflineTakesTheRateOfTheLineInUse)
{
    TempFolder folder;
    const std::string project = folder.File("lines.kdf").string();
    {
        FixedSettings settings(folder.Prefix());
        CDriveSession session(settings);
        FitVoltageLimits(session.Store());
        session.Store().rs232Data.rs232BaudRateCode = 3;  // 57600
        session.Store().rs232Data.rs485BaudRateCode = 2;  // 38400
        ASSERT_TRUE(session.SaveProject(project, 0));
    }
    const struct {
        std::int32_t type;
        const char* rate;
    } cases[] = {{RS_232, "57600"}, {USB, "57600"}, {RS_485, "38400"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        FixedSettings settings(folder.Prefix());
        CDriveSession session(settings);
        FitVoltageLimits(session.Store());
        ASSERT_EQ(session.SetDriveCommunicationInterface(c.type), INTERFACE_OK);
        ASSERT_EQ(session.OpenProject(project), 1);
        EXPECT_EQ(session.GetBaudRate(), c.rate);
    }
}

}  // namespace
