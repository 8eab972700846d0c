// The drive session against the drive simulator over a pty: composition,
// settings, the probe, a whole project read from one drive and written into
// another, and the disconnect.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "server/link/InterfaceSelector.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;

constexpr std::uint32_t kInputCountId = 0x5F0000;     // next gear ratio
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

    // A transport that cannot be made leaves the link as it was.
    EXPECT_EQ(session.SetDriveCommunicationInterface(CAN_KVASER), COULD_NOT_CONNECT_TO_DRIVE);
    session.GetDriveCommunicationInterface(&type);
    EXPECT_EQ(type, RS_485);
}

TEST(Session, ConnectsAndFailsOnASilentDrive)
{
    SessionRig rig;
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    rig.Sim().SetSilent(true);
    EXPECT_FALSE(rig.Connect());
    rig.Sim().SetSilent(false);
    ASSERT_TRUE(rig.Connect());
    // The probe applied the drive's firmware identity.
    EXPECT_EQ(std::string(rig.Store().GetDriveVersionText().c_str()), "QVX300 2304.0 0");
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST(Session, ReadsAWholeProjectFromOneDriveAndWritesItIntoAnother)
{
    SessionRig rig({}, ChangeDriveValues);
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
    SessionRig rig;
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

    // Any other command source is left alone.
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
