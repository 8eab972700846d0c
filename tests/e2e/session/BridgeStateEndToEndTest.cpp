// The bridge's state as the program reads it from the simulated drive: the
// drive's "Bridge Active" (bit 0 of status word 0xD0000, the status bar's)
// and its "Software Disable" (bit 1 of 0xD0003, the Enable and Disable
// commands') tell one state, from the first connect on, after each command
// and after a project is written into the drive.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;

constexpr std::uint32_t kStatusBlock = 0x400D0000;
constexpr std::uint32_t kBridgeWord = 0xD0000;
constexpr std::uint32_t kSoftwareWord = 0xD0003;
constexpr std::uint32_t kPhaseDetectRequest = 0x130002;

std::int32_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    std::int32_t value = 0;
    store.GetParameterValueInt(id, value);
    return value;
}

// "enabled", "disabled", or what disagrees.
std::string BridgeState(SessionRig& rig)
{
    if (!ReadBlock(rig, kStatusBlock))
        return "status not read";
    const bool active = (Int(rig.Store(), kBridgeWord) & 1) != 0;
    const bool softwareDisabled = (Int(rig.Store(), kSoftwareWord) & 2) != 0;
    if (active == softwareDisabled)
        return std::string("bridge ") + (active ? "active" : "inactive") + " with software disable " +
               (softwareDisabled ? "set" : "clear");
    return active ? "enabled" : "disabled";
}

}  // namespace

TEST(BridgeState, TheBridgeAndTheSoftwareDisableAgreeAndAProjectWriteKeepsADisabledDrive)
{
    drivesim::DriveProfile profile;
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    profile.controlWord = 0x0001;  // the factory drive's bridge is disabled
    drivesim::DriveBehaviours behaviours = drivesim::DriveBehaviours::None();
    behaviours.procedures = true;
    SessionRig rig(profile, {}, behaviours);
    CDriveSession& session = rig.Session();
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(BridgeState(rig), "disabled") << "on the first connect";

    session.CommandEnableBridge();
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_EQ(BridgeState(rig), "enabled");

    // A project of the enabled drive.
    ASSERT_EQ(session.ReadProjectFromDrive(), 1);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    const std::string project = rig.Folder().File("enabled.kdf").string();
    ASSERT_TRUE(session.SaveProject(project, 0));

    session.CommandDisableBridge();
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_EQ(BridgeState(rig), "disabled");

    // Written into the drive again, as on a reconnect: the drive stays
    // disabled.
    ASSERT_EQ(session.Disconnect(), 1);
    ASSERT_EQ(ConnectWithProject(session, project), 1);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_EQ(BridgeState(rig), "disabled") << "after the project was written";
    // The program clears the phase-detect request (a bit of the same control
    // word) before it writes a project.
    rig.Store().SetParameterValueInt(kPhaseDetectRequest, 0);
    ASSERT_TRUE(WriteBlock(rig, kPhaseDetectRequest));
    EXPECT_EQ(BridgeState(rig), "disabled") << "after the phase-detect request was cleared";
    ASSERT_EQ(session.WriteProjectToDrive(), 1);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    EXPECT_EQ(BridgeState(rig), "disabled") << "after a second write";
}
