// The SynqNet transport end to end: the drive session over the virtual motion network to the
// simulated drive, with the node's reservation in the real address registry (the Portsift
// program, started through COM), against a second server process and against the serial link's
// own answers to the same frame faults.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "interfaces/PellixTypes.h"
#include "platform/motionnet/VirtualController.h"
#include "server/link/SynqNetInterface.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/SynqNetController.h"

namespace {

using namespace sessionrig;

// The block's id is the first count's id with 0x40000000 set, and both counts lie in that block:
// one verified read or write of kGearBlockId carries the two together.
constexpr std::uint32_t kInputCountId = 0x5F0000;
constexpr std::uint32_t kOutputCountId = 0x5F0002;
constexpr std::uint32_t kGearBlockId = 0x405F0000;

void ChangeDriveValues(CDriveParameterStore& store)
{
    store.SetParameterValueInt(kInputCountId, 1234);
    store.SetParameterValueInt(kOutputCountId, -4321);
}

// The getter's return code is dropped and the value starts at 0, so a failed lookup is not
// reported as such. The values the tests expect here are all nonzero for that reason to matter:
// 1234, -4321 and 777.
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

// mkdtemp replaces the six X characters in the string's own buffer, so the pattern must be
// writable and is itself the result. An empty string means that no folder was made.
std::string MakeFolder(const char* stem)
{
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The registry program registered in a registry of the test's own, serving a socket folder
// of the test's own.
class SynqNetEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        registry_ = MakeFolder("qvx-synqnet-registry");
        com_ = MakeFolder("qvx-synqnet-com");
        ::setenv("QVX_REGISTRY_DIR", registry_.c_str(), 1);
        ::setenv("QVX_COM_DIR", com_.c_str(), 1);
        // The command's process inherits the environment, so both folder variables have to be set
        // before it runs. std::system returns once the command has ended, so registration is
        // finished before the first test starts.
        const std::string command = std::string(QVX_PORTSIFT) + " /RegServer";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override
    {
        // With an error code passed in, a removal that fails is ignored instead of throwing out of
        // the tear-down.
        std::error_code ignored;
        std::filesystem::remove_all(registry_, ignored);
        std::filesystem::remove_all(com_, ignored);
    }

private:
    std::string registry_, com_;
};

// The initializer runs during static initialization, before the tests are run, and the variable
// serves only to make that call. GoogleTest owns the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SynqNetEnvironment);

// A session joined to the simulator through controller 0, node 63.
class SynqNetRig {
public:
    // Members are built in their declaration order, whatever the order written here: the profile
    // and folder come before their users, and the session comes last. A constructor cannot use
    // ASSERT, so the first set-up step that fails leaves its code in setupCode_, the later steps
    // are skipped, and the test checks SetupCode().
    explicit SynqNetRig(const std::function<void(CDriveParameterStore&)>& change = {})
        : profile_(WithoutStorageAreas()),
          settings_(folder_.Prefix()),
          drive_(RigSetup(profile_, change, drivesim::DriveBehaviours::None())),
          sim_(drive_.Sim()),
          session_(settings_)
    {
        controller_->AddNode(63, sim_);
        qvx::motionnet::InstallVirtualController(0, controller_);
        // The callback keeps a pointer to this rig, so the rig must stay at one address. events_
        // is declared before session_ and so outlives it.
        session_.SetErrorCallback(
            [this](std::int32_t code, std::int32_t value) { events_.ErrorEventCallback(code, value); });
        FitVoltageLimits(session_.Store());
        setupCode_ = session_.SetDriveCommunicationInterface(SYNQ_NET);
        if (setupCode_ == INTERFACE_OK)
            setupCode_ = session_.SetComPort("-N 0 ");
        // The port text opens nothing on this link: the open is asked for.
        if (setupCode_ == INTERFACE_OK)
            setupCode_ = session_.InitComPort();
    }
    ~SynqNetRig()
    {
        // The session disconnects while its controller is still installed. Slot 0 is then emptied,
        // as the next rig in this process uses the same one.
        session_.Disconnect();
        qvx::motionnet::InstallVirtualController(0, nullptr);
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
    EventRecorder& Events() { return events_; }

private:
    drivesim::DriveProfile profile_;
    TempFolder folder_;
    FixedSettings settings_;
    // The profile over the reference images, no behaviours: the tests look at the network.
    drivesim::SimulatedDrive drive_;
    drivesim::DriveSimulator& sim_;
    std::shared_ptr<drivesim::SynqNetController> controller_ = std::make_shared<drivesim::SynqNetController>();
    EventRecorder events_;
    CDriveSession session_;
    std::int32_t setupCode_ = -1;
};

// Returns the ticket's final status, where 1 is success, or -1 when the read could not be queued
// and -2 when it did not finish within 60 seconds.
template <class Rig>
std::int32_t ReadGearing(Rig& rig)
{
    std::uint32_t ticket = 0;
    if (!rig.Session().QueueVerifiedRead(kGearBlockId, &ticket))
        return -1;
    std::int32_t status = -1;
    return rig.Session().WaitTicket(ticket, 60s, &status) ? status : -2;
}

TEST(SynqNetSession, ConnectsReadsTheProjectAndWritesBlocks)
{
    SynqNetRig rig(ChangeDriveValues);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(std::string(rig.Store().GetDriveVersionText().c_str()), "QVX300 2304.0 0");
    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 1234);
    EXPECT_EQ(Int(rig.Store(), kOutputCountId), -4321);

    ASSERT_EQ(rig.Store().SetParameterValueInt(kInputCountId, 777), 0);
    std::uint32_t ticket = 0;
    ASSERT_TRUE(rig.Session().QueueVerifiedWrite(kGearBlockId, &ticket));
    std::int32_t status = -1;
    ASSERT_TRUE(rig.Session().WaitTicket(ticket, 60s, &status));
    EXPECT_EQ(status, 1);
    // Clearing the store's copy means that the 777 seen after the read can only have come back
    // from the drive.
    rig.Store().SetParameterValueInt(kInputCountId, 0);
    EXPECT_EQ(ReadGearing(rig), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 777);
    EXPECT_EQ(Int(rig.Store(), kOutputCountId), -4321);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

// The frame faults of the drive, three in a row (every try of one message): the session's
// event and its connection are the serial link's for the same faults.
TEST(SynqNetSession, FrameFaultsReachTheSessionAsOnTheSerialLink)
{
    struct Case {
        drivesim::Fault fault;
        const char* name;
    } cases[] = {
        {{drivesim::FaultKind::BadHeaderCrc}, "header checksum"},
        {{drivesim::FaultKind::BadDataCrc}, "data checksum"},
        {{drivesim::FaultKind::ShortReply, 2}, "short answer"},
        {{drivesim::FaultKind::StaleSequence}, "stale sequence"},
        {{drivesim::FaultKind::NoReply}, "no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rigs are new for each case, so a connection lost to one fault does not carry into
        // the next.
        SynqNetRig tunnel(ChangeDriveValues);
        SessionRig serial(WithoutStorageAreas(), ChangeDriveValues);
        ASSERT_EQ(tunnel.SetupCode(), INTERFACE_OK);
        ASSERT_TRUE(tunnel.Connect());
        ASSERT_TRUE(serial.Connect());
        // The faults are queued after both connections are up, otherwise the connection's own
        // exchanges would use them. The single write below then meets all three.
        for (int i = 0; i < 3; ++i) {
            tunnel.Sim().QueueFault(c.fault);
            serial.Sim().QueueFault(c.fault);
        }
        ASSERT_TRUE(tunnel.Session().QueueWrite(kInputCountId));
        ASSERT_TRUE(serial.Session().QueueWrite(kInputCountId));
        ASSERT_TRUE(tunnel.Events().WaitForEvents(1, 60s));
        ASSERT_TRUE(serial.Events().WaitForEvents(1, 60s));
        ASSERT_TRUE(tunnel.Session().Manager().WaitForIdle(30s));
        ASSERT_TRUE(serial.Session().Manager().WaitForIdle(30s));
        EXPECT_EQ(tunnel.Events().Events().front(), serial.Events().Events().front());
        EXPECT_EQ(tunnel.Session().IsConnected(), serial.Session().IsConnected());
        // No fault left over shows that the message really was tried three times.
        EXPECT_EQ(tunnel.Sim().PendingFaults(), 0u);
    }
}

// Two server processes on one controller and node: the second is refused while the first
// holds the node, and opens once the first has closed.
TEST(SynqNetSession, TwoProcessesShareANodeOneAfterTheOther)
{
    int toHolder[2], fromHolder[2];
    ASSERT_EQ(::pipe(toHolder), 0);
    ASSERT_EQ(::pipe(fromHolder), 0);
    // The child only rewires its pipes and executes the holder. It must close its copy of
    // toHolder's write end, or the holder would never see the end of its input; 127 reports a
    // failed exec.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toHolder[0], 0);
        ::dup2(fromHolder[1], 1);
        ::close(toHolder[1]);
        ::close(fromHolder[0]);
        ::execl(QVX_SYNQNET_HOLDER, QVX_SYNQNET_HOLDER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toHolder[0]);
    ::close(fromHolder[1]);
    std::FILE* from = ::fdopen(fromHolder[0], "r");
    char line[64] = {};
    // This blocks until the holder has reported its open, so the attempts below cannot run ahead
    // of it.
    ASSERT_NE(std::fgets(line, sizeof line, from), nullptr);
    EXPECT_STREQ(line, "open 0\n");

    // This process has a simulator and controller of its own, with node 63 present. The refusal
    // can therefore come only from the reservation that both processes see in the registry.
    drivesim::DriveSimulator drive;
    auto controller = std::make_shared<drivesim::SynqNetController>();
    controller->AddNode(63, drive);
    qvx::motionnet::InstallVirtualController(0, controller);
    {
        CSynqNetInterface transport;
        EXPECT_EQ(transport.InitializeComPort(), NODE_UNAVAILABLE);
        // Closing after a refused open succeeds but must leave the holder's reservation alone,
        // which the next open checks.
        EXPECT_EQ(transport.CloseComPort(), INTERFACE_OK);
        EXPECT_EQ(transport.InitializeComPort(), NODE_UNAVAILABLE) << "our close freed the other's node";

        ASSERT_EQ(::write(toHolder[1], "close\n", 6), 6);
        // The holder prints this line after its close has returned, so the node is free before the
        // next open is tried.
        ASSERT_NE(std::fgets(line, sizeof line, from), nullptr);
        EXPECT_STREQ(line, "closed 0\n");
        EXPECT_EQ(transport.InitializeComPort(), INTERFACE_OK);
        EXPECT_EQ(transport.CloseComPort(), INTERFACE_OK);
    }
    qvx::motionnet::InstallVirtualController(0, nullptr);
    ::close(toHolder[1]);
    // Closing the write end just above ended the holder's input loop, so waitpid returns. fclose
    // also closes the descriptor given to fdopen, so it needs no close of its own.
    std::fclose(from);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
