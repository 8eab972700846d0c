// The drive session against the drive simulator over a pty: composition,
// settings, the probe, a whole project read from one drive and written into
// another, and the disconnect.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;

constexpr std::uint32_t kInputCountId = 0x5F0000;  // next gear ratio
constexpr std::uint32_t kOutputCountId = 0x5F0002;
constexpr std::uint32_t kControlBoardNameId = 0x230001;
constexpr std::uint32_t kPowerBoardNameId = 0x190001;

void ChangeDriveValues(CDriveParameterStore& store)
{
    store.SetParameterValueInt(kInputCountId, 1234);
    store.SetParameterValueInt(kOutputCountId, -4321);
}

std::string Text(CDriveParameterStore& store, std::uint32_t id)
{
    std::string text;
    store.GetParameterString(id, text);
    return text;
}

std::int32_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    std::int32_t value = 0;
    store.GetParameterValueInt(id, value);
    return value;
}

}  // namespace

TEST(Session, BeforeAnyConnectionHoldsTheAssumedFirmwaresLayouts)
{
    TempFolder folder;
    FixedSettings settings(folder.Prefix());
    CDriveSession session(settings);
    CDriveParameterStore& store = session.Store();
    // The layouts of the newest firmware are in force (the firmware the
    // store assumes): the control board has its storage area sizes, the
    // firmware block its numbers.
    EXPECT_TRUE(session.IsAvailable(0x23001D));
    EXPECT_TRUE(session.IsAvailable(0x2C000C));
    EXPECT_FALSE(session.IsAvailable(0x290000));  // slot 0x29 holds no block
    EXPECT_TRUE(session.UserStorageCache().empty());
    EXPECT_TRUE(session.MotionEngineStorageCache().empty());
    const AutoCommutationData& autoCommutation = store.projectAutoCommutation;
    EXPECT_EQ(autoCommutation.values136[0], 10.0);
    EXPECT_EQ(autoCommutation.value184, 5.0);
    EXPECT_EQ(autoCommutation.word200, 1);

    std::uint32_t ticket = 99;
    EXPECT_FALSE(session.QueueVerifiedWrite(kInputCountId, &ticket));
    EXPECT_EQ(ticket, 0u);
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(CDriveSession::GetVersion(), "7.3.2.0");
}

TEST(Session, SettingsMethods)
{
    TempFolder folder;
    FixedSettings settings(folder.Prefix());
    CDriveSession session(settings);
    CDriveParameterStore& store = session.Store();

    session.SetDriveDatabasePath("C:\\drives");
    EXPECT_EQ(store.driveDatabasePath, "C:\\drives\\QVX_Drives.txt");
    session.SetDriveDatabasePath("C:\\drives\\");
    EXPECT_EQ(store.driveDatabasePath, "C:\\drives\\\\QVX_Drives.txt");
    session.SetDefaultProjectPath("/home/projects");
    EXPECT_EQ(store.defaultProjectPath, "/home/projects");

    session.SetOrvaneSettings("-0 -COM3 -19200 -50 -20 -20 -c:\\");
    EXPECT_EQ(session.GetOrvaneSettings(), store.GetOrvaneSettings());

    // The baud rate goes to the link and into the serial line settings of
    // the current interface.
    EXPECT_EQ(session.SetBaudRate("115200"), INTERFACE_OK);
    EXPECT_EQ(session.GetBaudRate(), "115200");
    EXPECT_EQ(store.rs232Data.GetRs232BaudRateText(), "115200");
    EXPECT_EQ(store.rs232Data.GetRs485BaudRateText(), "9600");
    ASSERT_EQ(session.SetDriveCommunicationInterface(RS_485), INTERFACE_OK);
    session.SetBaudRate("38400");
    EXPECT_EQ(store.rs232Data.GetRs485BaudRateText(), "38400");
    EXPECT_EQ(store.rs232Data.GetRs232BaudRateText(), "115200");
    std::int32_t type = -1;
    session.GetDriveCommunicationInterface(&type);
    EXPECT_EQ(type, RS_485);

    // A type no transport stands for leaves the link as it was.
    EXPECT_EQ(session.SetDriveCommunicationInterface(USB + 1), COULD_NOT_CONNECT_TO_DRIVE);
    session.GetDriveCommunicationInterface(&type);
    EXPECT_EQ(type, RS_485);
}

TEST(Session, ConnectsAndFailsOnASilentDrive)
{
    SessionRig rig;
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    rig.Sim().SetSilent(true);
    EXPECT_FALSE(rig.Connect(1));
    rig.Sim().SetSilent(false);
    ASSERT_TRUE(rig.Connect());
    // The probe applied the drive's firmware identity.
    EXPECT_EQ(std::string(rig.Store().GetDriveVersionText().c_str()), "QVX300 2304.0 0");
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST(Session, ReadsAWholeProjectFromOneDriveAndWritesItIntoAnother)
{
    // A drive without storage areas: the user memory and the motion-engine
    // storage do not move yet, and a transfer that leaves them answers 0.
    drivesim::DriveProfile profile;
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    SessionRig rig(profile, ChangeDriveValues);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    const Images drive = rig.Sim().BlockImages();

    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    EXPECT_EQ(Text(store, kControlBoardNameId), rig.Profile().controlBoardName);
    EXPECT_EQ(Text(store, kPowerBoardNameId), rig.Profile().powerBoardName);
    EXPECT_EQ(Int(store, kInputCountId), 1234);
    EXPECT_EQ(Int(store, kOutputCountId), -4321);
    EXPECT_EQ(std::string(store.GetProjectVersionText().c_str()), "QVX300 2304.0 0");

    // Another drive of the same boards, its blocks blank.
    const std::vector<std::uint16_t> written = rig.WrittenBlocks();
    ASSERT_FALSE(written.empty());
    Images blank = drive;
    for (const std::uint16_t index : written)
        blank[index].assign(drive.at(index).size(), 0);
    rig.Sim().SetBlockImages(blank);
    rig.Sim().ClearJournal();

    ASSERT_EQ(rig.Session().WriteProjectToDrive(), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(10s));  // the enable after the write
    const Images after = rig.Sim().BlockImages();
    constexpr std::uint16_t kAmplifierEnable = drivesim::DriveProfile::kAmplifierEnableIndex;
    for (const std::uint16_t index : written) {
        if (index != kAmplifierEnable) {
            EXPECT_EQ(after.at(index), drive.at(index)) << "block at serial index " << index;
        }
    }
    // The bridge was disabled for the write and enabled after it: the last
    // control word the drive received lifts the inhibit bits.
    ASSERT_FALSE(after.at(kAmplifierEnable).empty());
    EXPECT_EQ(after.at(kAmplifierEnable)[0] & 0x63, 0);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

TEST(Session, WritingIntoADriveWithOtherBoardsIsRefused)
{
    drivesim::DriveProfile profile;  // without storage areas, as above
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    SessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    drivesim::DriveProfile other = rig.Profile();
    other.powerBoardName = "PBQ60A-1";
    other.Apply(rig.Sim());
    rig.Sim().ClearJournal();
    EXPECT_EQ(rig.Session().WriteProjectToDrive(), FILE_IS_NOT_COMPATIBLE_POWER_BOARD_NAMES_DIFFER);
    // The project keeps its own board names; no block was written.
    EXPECT_EQ(Text(rig.Store(), kPowerBoardNameId), rig.Profile().powerBoardName);
    for (const drivesim::JournalEntry& e : rig.Sim().Journal())
        EXPECT_TRUE(e.request.operation != 2 || e.request.index == drivesim::DriveProfile::kAmplifierEnableIndex)
            << "write of " << e.request.index;
}

TEST(Session, AnUnknownFirmwareIsNotSupported)
{
    drivesim::DriveProfile profile;
    // Neither the text nor the numeric version "1 1 0 0" has a feature level.
    profile.firmwareText = "QVX300 1.0";
    profile.releaseNumber = 1;
    profile.versionWord = 1;
    SessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    rig.Sim().ClearJournal();
    EXPECT_EQ(rig.Session().WriteProjectToDrive(), DRIVE_FIRMWARE_IS_NOT_SUPPORTED);
    EXPECT_EQ(rig.Store().GetProjectVersionText(), rig.Store().GetDriveVersionText());
    for (const drivesim::JournalEntry& e : rig.Sim().Journal())
        EXPECT_NE(e.request.operation, 2) << "write of " << e.request.index;
    EXPECT_EQ(rig.Session().ReadProjectFromDrive(), DRIVE_FIRMWARE_IS_NOT_SUPPORTED);
}

TEST(Session, DisconnectResetsADriveLeftToTheMotionEngine)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    {
        std::lock_guard guard(store.StoreLock());
        store.activeModeStatus.activeModeWord = 0x2124;
        store.activeModeStatus.commandSourceWord = MotionEngineOutput;
        store.activeModeStatus.parameterSetWord = ~0x1u;  // gain set 1 active
    }
    EXPECT_EQ(rig.Session().Disconnect(), 1);
    EXPECT_FALSE(rig.Session().IsConnected());
    EXPECT_EQ(store.activeModeStatus.commandSourceWord, 0u);
    EXPECT_EQ(store.activeModeSelectionRequest.requestWord1, 0u);
    EXPECT_EQ(store.activeModeSelectionRequest.requestWord2, 0u);
    EXPECT_EQ(Int(store, 0x130027), 1);  // the gain set kept

    // Any other command source is left alone. The port stays closed after
    // the disconnect until it is opened again.
    ASSERT_EQ(rig.Session().InitComPort(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    {
        std::lock_guard guard(store.StoreLock());
        store.activeModeStatus.commandSourceWord = UseDrivesWaveformGenerator;
        store.activeModeSelectionRequest.requestWord1 = 0x55;
    }
    EXPECT_EQ(rig.Session().Disconnect(), 1);
    EXPECT_EQ(store.activeModeStatus.commandSourceWord, static_cast<std::uint32_t>(UseDrivesWaveformGenerator));
    EXPECT_EQ(store.activeModeSelectionRequest.requestWord1, 0x55u);
}

TEST(Session, InterfaceSwitchWhileTrafficRuns)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    std::atomic<bool> stop{false};
    std::thread traffic([&] {
        while (!stop) {
            std::uint32_t ticket = 0;
            if (rig.Session().QueueVerifiedRead(0x230000, &ticket)) {
                std::int32_t status = 0;
                rig.Session().WaitTicket(ticket, 5s, &status);
            }
        }
    });
    for (const std::int32_t type : {RS_485, RS_232, RS_232}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(rig.Session().SetDriveCommunicationInterface(type), INTERFACE_OK);
        ASSERT_EQ(rig.Session().SetComPort(rig.Port()), INTERFACE_OK);
        if (type == RS_485)
            continue;  // the simulator does not echo: RS-485 cannot reach it
        ASSERT_TRUE(rig.Connect());
    }
    stop = true;
    traffic.join();
    std::uint32_t ticket = 0;
    std::int32_t status = 0;
    ASSERT_TRUE(rig.Session().QueueVerifiedRead(0x230000, &ticket));
    ASSERT_TRUE(rig.Session().WaitTicket(ticket, 10s, &status));
    EXPECT_EQ(status, 1);
}

TEST(Session, AValueSetWhileAReadOfItsBlockIsOnTheWireIsWrittenNotLost)
{
    SessionRig rig;
    ASSERT_TRUE(rig.Connect());
    CCommunicationManager& manager = rig.Session().Manager();
    CDriveParameterStore& store = rig.Store();
    constexpr std::uint32_t kBlockId = 0x405F0000;
    const std::uint16_t index = SerialIndex(store, kBlockId);
    ASSERT_NE(index, 0);

    // The drive holds the read of the block until the test lets it answer;
    // then it answers from its image as it stands. The gate is shared with
    // the simulator's thread, which outlives the test's locals.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool arrived = false;
        bool released = false;
    };
    const auto gate = std::make_shared<Gate>();
    drivesim::DriveSimulator& sim = rig.Sim();
    sim.SetOperationHandler(
        drivesim::kOperationRead,
        [gate, &sim, index](const drivesim::Request& r) {
            if (r.index == index) {
                std::unique_lock guard(gate->lock);
                gate->arrived = true;
                gate->changed.notify_all();
                gate->changed.wait_for(guard, 20s, [&] { return gate->released; });
            }
            // As the drive reads: the leading fields its word count asks
            // for, a block of odd size whole.
            drivesim::Answer answer;
            answer.data = sim.GetBlockImage(r.index).value_or(Bytes{});
            const std::size_t asked = std::size_t{r.words} * 2;
            if (asked < answer.data.size() && asked + 1 != answer.data.size())
                answer.data.resize(asked);
            return answer;
        },
        false);

    const std::int32_t before = Int(store, kInputCountId);
    const std::int32_t wanted = before + 1000;
    ASSERT_TRUE(manager.QueueRead(kBlockId));
    {
        std::unique_lock guard(gate->lock);
        ASSERT_TRUE(gate->changed.wait_for(guard, 20s, [&] { return gate->arrived; }));
    }
    // The read is on the wire: the caller sets a value of its block and
    // writes it.
    ASSERT_EQ(store.SetParameterValueInt(kInputCountId, wanted), PARAMETER_OK);
    ASSERT_TRUE(manager.QueueWrite(kInputCountId));
    {
        std::lock_guard guard(gate->lock);
        gate->released = true;
    }
    gate->changed.notify_all();
    ASSERT_TRUE(manager.WaitForIdle(20s));
    EXPECT_EQ(Int(store, kInputCountId), wanted) << "the older answer undid the set";

    // The drive has the value: a fresh read brings it back.
    ASSERT_EQ(store.SetParameterValueInt(kInputCountId, before), PARAMETER_OK);
    std::uint32_t ticket = 0;
    ASSERT_TRUE(rig.Session().QueueVerifiedRead(kBlockId, &ticket));
    std::int32_t status = 0;
    ASSERT_TRUE(rig.Session().WaitTicket(ticket, 20s, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Int(store, kInputCountId), wanted) << "the drive kept the old value";
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

TEST(Session, AProjectReadAndAProbeLeaveOtherCallersTicketStatuses)
{
    drivesim::DriveProfile profile;  // without storage areas, as above
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    SessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    CCommunicationManager& manager = rig.Session().Manager();

    // Another caller's verified requests end before it looks for them.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_TRUE(rig.Session().QueueVerifiedWrite(kInputCountId, &first));
    ASSERT_TRUE(manager.WaitForIdle(20s));
    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    ASSERT_TRUE(rig.Session().QueueVerifiedRead(kOutputCountId, &second));
    ASSERT_TRUE(manager.WaitForIdle(20s));
    ASSERT_TRUE(rig.Connect());

    std::int32_t status = 0;
    EXPECT_TRUE(manager.TakeTicketStatus(first, &status)) << "erased by the project read";
    EXPECT_EQ(status, 1);
    status = 0;
    EXPECT_TRUE(manager.TakeTicketStatus(second, &status)) << "erased by the probe";
    EXPECT_EQ(status, 1);
}

namespace {

// An "ErrorEvent" sink whose handler runs the test's action, once, on
// whatever thread fires, and tells when the action has returned.
class CallingSink : public qvx::com::ComClass<CallingSink, qvx::com::IDispatchImpl<CallingSink, IDispatch>> {
public:
    static const qvx::com::DispatchTable& DispatchMap()
    {
        using D = qvx::com::DispatchBuilder<CallingSink>;
        static const qvx::com::DispatchTable table{
            D::Method<&CallingSink::ErrorEvent>("ErrorEvent", DISPID_ErrorEvent)};
        return table;
    }
    IUnknown* GetInterface(REFIID riid) override
    {
        if (riid == DIID__IPellixErrorEvents)
            return static_cast<IDispatch*>(this);
        return ComClass::GetInterface(riid);
    }
    HRESULT ErrorEvent(LONG code, LONG value)
    {
        std::function<void()> run;
        {
            std::lock_guard guard(lock_);
            events_.push_back({code, value});
            run.swap(action_);
        }
        if (run) {
            run();
            {
                std::lock_guard guard(lock_);
                acted_ = true;
            }
            changed_.notify_all();
        }
        return S_OK;
    }
    void SetAction(std::function<void()> action)
    {
        std::lock_guard guard(lock_);
        action_ = std::move(action);
    }
    bool WaitActed(std::chrono::milliseconds limit)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, limit, [&] { return acted_; });
    }
    std::vector<Event> Events()
    {
        std::lock_guard guard(lock_);
        return events_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::function<void()> action_;
    bool acted_ = false;
    std::vector<Event> events_;
};

// A client's server object with a calling sink, connected to the rig's
// simulated drive (the port is the client's alone).
struct Client {
    CComPtr<IPellix> pellix;
    CComPtr<IConnectionPoint> point;
    CComPtr<IDispatch> sinkHolder;
    CallingSink* sink = nullptr;
    DWORD cookie = 0;
};

void ConnectClient(SessionRig& rig, Client& client)
{
    CloseLinkPort(&rig.Session().Link());
    ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&client.pellix), S_OK);
    CComQIPtr<IConnectionPointContainer> container(client.pellix.p);
    ASSERT_EQ(container->FindConnectionPoint(DIID__IPellixErrorEvents, &client.point), S_OK);
    ASSERT_EQ(qvx::com::CreateComObject<CallingSink>(&client.sinkHolder), S_OK);
    client.sink = static_cast<CallingSink*>(client.sinkHolder.p);
    ASSERT_EQ(client.point->Advise(client.sinkHolder, &client.cookie), S_OK);
    CComBSTR port;
    port.Attach(NarrowToWide(rig.Port()));
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(client.pellix->SetComPort(port, &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(client.pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(client.pellix->AttemptToConnect(), S_OK);
    LONG status = 0;
    ASSERT_EQ(client.pellix->GetConnectionStatus(&status), S_OK);
    ASSERT_EQ(status, 1);
}

// The drive answers the next three requests with a status other than
// success: the read gives up and raises "ErrorEvent" (4, 5).
void RaiseStatusEvent(SessionRig& rig, IPellix* pellix)
{
    for (int i = 0; i < 3; ++i)
        rig.Sim().QueueFault(drivesim::Fault{drivesim::FaultKind::Status, 5});
    LONG result = 0;
    ASSERT_EQ(pellix->ReadParameterFromDrive(0x230000, &result), S_OK);
}

}  // namespace

TEST(Session, AnEventHandlerMayReleaseTheLastReferenceToTheServer)
{
    SessionRig rig;
    Client client;
    ConnectClient(rig, client);
    CCommunicationManager* clientManager = GetNewestCommunicationManager();
    ASSERT_NE(clientManager, &rig.Session().Manager());

    // The handler holds the only reference and lets it go (the connection
    // point holds its object too).
    client.point.Release();
    IPellix* owned = client.pellix.Detach();
    client.sink->SetAction([owned] { owned->Release(); });
    RaiseStatusEvent(rig, owned);
    ASSERT_TRUE(client.sink->WaitActed(30s));
    EXPECT_EQ(client.sink->Events(), (std::vector<Event>{{STATUS_ERROR_EVENT, 5}}));
    // The object and its manager are gone, and so is its hold on the port:
    // the rig's session reaches the drive again.
    EXPECT_EQ(GetNewestCommunicationManager(), nullptr);
    ASSERT_EQ(OpenLinkPort(&rig.Session().Link()), INTERFACE_OK);
    EXPECT_TRUE(rig.Connect());
}

TEST(Session, AnEventHandlerMaySwitchTheInterface)
{
    SessionRig rig;
    Client client;
    ConnectClient(rig, client);
    IPellix* pellix = client.pellix.p;
    HRESULT hr = E_FAIL;
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    client.sink->SetAction([&] { hr = pellix->SetDriveCommunicationInterface(RS_232, &error); });
    RaiseStatusEvent(rig, pellix);
    ASSERT_TRUE(client.sink->WaitActed(30s));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(error, INTERFACE_OK);

    // The switch restarted the link: the client connects again and reads.
    CComBSTR port;
    port.Attach(NarrowToWide(rig.Port()));
    ASSERT_EQ(pellix->SetComPort(port, &error), S_OK);
    ASSERT_EQ(pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    // The probe gives its one try a fixed time; on a loaded machine the
    // freshly started link thread can miss it, so try again as a user would.
    LONG status = 0;
    for (int attempt = 0; attempt < 3 && status != 1; ++attempt) {
        ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
        ASSERT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    }
    EXPECT_EQ(status, 1);
    ULONG handle = 0;
    ULONG answer = 0;
    ULONG sent = 0;
    LONG queued = 0;
    ASSERT_EQ(pellix->ReadParameterVerifiedFromDrive(0x230000, &handle, &queued), S_OK);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &answer, 20000, &sent), S_OK);
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(answer, 1u);
    client.point->Unadvise(client.cookie);
}
