// The Orvane host-library configuration pane offscreen in a set-up view of
// the test frame, on the real drive models and transfer manager over the
// recording fake server: the list of needed changes as one table of drive
// states, and the writes of its apply as one recorded sequence.

#include <optional>

#include "LoopViewFixture.h"
#include "SourceHostView.h"
#include "app/loops/ConfigForOrvane.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/StartupOptionsSettings.h"

namespace loops_test {

namespace {

using qvx_drive::ControlSource;

constexpr UINT kViewId = 9465;
constexpr int kWord = 0x2A0000;
constexpr int kPhaseDetectConfiguration = 0x2A0001;
constexpr int kWholeWord = 0x2A0002;
constexpr int kFeedbackDevice = 0x2D0003;

const char* const kImmediately = "Phase Detect - Immediately";
const char* const kOnFirstEnable = "Phase Detect - On First Enable Following Power-up";
const char* const kDisableBridge = "Power-up Action - Disable Bridge";

// The application as the pane sees it: the option code, and the Orvane flag
// set as the application sets it (parameter 0x240029 and its block written).
class OrvaneServices : public LoopServices {
public:
    int GetOptionCode() override { return optionCode; }
    void SetOrvaneEnabled(bool enabled) override
    {
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        LONG result = 0;
        pellix->SetParameterValueInt(0x240029, enabled ? 1 : 0, &error);
        pellix->WriteParameterToDrive(0x40240000, &result);
    }
    int optionCode = 1;
};

class OrvanePaneTest : public LoopViewRig {
protected:
    void SetUp() override
    {
        LoopViewRig::SetUp();
        services.pellix = pellix;
        services.adapter = adapter.get();
        m_previous = SetEditingServices(&services);
        SourceHostView::AddTemplate();
        AddView(kViewId, "Orvane", RUNTIME_CLASS(SourceHostView));
        services.GetTransferManager()->EnsureTransfer(13);
        // What the pane needs by default: both loops, PVT, bridge disabled
        // and phase detection at power-up (immediately, for option code 1).
        Command().SetLoopKind(qvx_drive::kLoopPositionVelocity);
        Command().SetSource(0, ControlSource(qvx_drive::kSourceLibraryCommand, 0));
        SetInt(kWord, 1);
        SetInt(kWholeWord, 5);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        LoopViewRig::TearDown();
    }

    qvx_drive::CommandConfiguration& Command()
    {
        return *Model(1).GetControl().GetDriveConfiguration().GetConfiguration(0);
    }
    void Available(int code, bool available) { fake->SetResult("IsAvailable", code, available ? 1 : 0); }
    CConfigForOrvane* Pane()
    {
        if (m_host == nullptr)
            m_host = OpenView<SourceHostView>(kViewId);
        if (m_host == nullptr)
            return nullptr;
        if (m_pane == nullptr)
            m_pane = m_host->EmbedCommandPane<CConfigForOrvane>(0);
        return m_pane;
    }
    std::vector<std::string> Lines()
    {
        CConfigForOrvane* pane = Pane();
        if (pane == nullptr)
            return {};
        pane->Refresh();
        return pane->GetChangeLines();
    }

    OrvaneServices services;

private:
    IEditingServices* m_previous = nullptr;
    SourceHostView* m_host = nullptr;
    CConfigForOrvane* m_pane = nullptr;
};

TEST_F(OrvanePaneTest, TheLoopsAndModifiersLinesFollowTheCommandConfiguration)
{
    ASSERT_NE(Pane(), nullptr);
    EXPECT_TRUE(Pane()->GetChangeLines().empty());
    struct Case {
        int loop;
        int source;
        bool deadband;
        bool gearing;
        bool deadbandOption;  // 0x2F0012 available
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {qvx_drive::kLoopTorque,
         qvx_drive::kSourceLibraryCommand,
         false,
         false,
         true,
         {"Position Loop - Enable", "Velocity Loop - Enable"}},
        {qvx_drive::kLoopVelocity, qvx_drive::kSourceLibraryCommand, false, false, true, {"Position Loop - Enable"}},
        {qvx_drive::kLoopPosition, qvx_drive::kSourceLibraryCommand, false, false, true, {"Velocity Loop - Enable"}},
        // Already PVT: neither modifier line, even with both on.
        {qvx_drive::kLoopPositionVelocity, qvx_drive::kSourceLibraryCommand, true, true, true, {}},
        {qvx_drive::kLoopPositionVelocity,
         qvx_drive::kSourceAnalogInput,
         true,
         true,
         true,
         {"Deadband - Disable", "Gearing - Disable"}},
        {qvx_drive::kLoopPositionVelocity, qvx_drive::kSourceAnalogInput, true, true, false, {"Gearing - Disable"}},
        {qvx_drive::kLoopPositionVelocity, qvx_drive::kSourceAnalogInput, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loop) + "/" + std::to_string(c.source) + "/" + std::to_string(c.deadband));
        Command().SetLoopKind(c.loop);
        Command().SetSource(0, ControlSource(c.source, 0));
        Command().SetDeadbandEnabled(c.deadband);
        Command().SetGearingEnabled(c.gearing);
        Available(0x2F0012, c.deadbandOption);
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(OrvanePaneTest, ThePhaseDetectAndPowerUpLinesFollowTheHardwareAndTheStartUpWord)
{
    struct Case {
        const char* name;
        int option;
        int device;
        std::optional<int> configuration;  // 0x2A0001, none when unavailable
        int word;
        bool whole;  // the whole word at 0x2A0002 (feature level 48 on)
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"immediately, met", 1, 0, 0, 0x5, true, {}},
        {"immediately, not at power-up", 1, 0, 0, 0x1, true, {kImmediately}},
        {"immediately, on first enable", 1, 0, 1, 0x5, true, {kImmediately}},
        {"first enable, met", 0, 1, 1, 0x5, true, {}},
        {"first enable, option 3, immediately set", 3, 1, 0, 0x5, true, {kOnFirstEnable}},
        {"first enable, not at power-up", 0, 1, 1, 0x1, true, {kOnFirstEnable}},
        {"option 0 with another device", 0, 2, 0, 0x0, true, {kDisableBridge}},
        {"option 3 with another device", 3, 5, 1, 0x1, true, {}},
        {"no configuration, word 0", 2, 0, std::nullopt, 0x0, true, {kImmediately, kDisableBridge}},
        {"no configuration, word set", 2, 0, std::nullopt, 0x1, true, {}},
        {"no configuration, first enable", 0, 1, std::nullopt, 0x5, true, {kOnFirstEnable}},
        {"no configuration, another device", 3, 2, std::nullopt, 0x1, true, {}},
        // Before level 48 the word comes from 0x2A0000 whole.
        {"older level, met", 0, 1, 1, 0x5, false, {}},
        {"older level, bridge enabled", 1, 0, 0, 0x4, false, {kDisableBridge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.optionCode = c.option;
        SetInt(kFeedbackDevice, c.device);
        Available(kPhaseDetectConfiguration, c.configuration.has_value());
        SetInt(kPhaseDetectConfiguration, c.configuration.value_or(0));
        Available(kWholeWord, c.whole);
        // From level 48 the server answers 0x2A0000 with bit 0 only.
        SetInt(kWord, c.whole ? (c.word & 1) : c.word);
        SetInt(kWholeWord, c.whole ? c.word : 0);
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(OrvanePaneTest, OnlyEventsThatDisableWithoutLatchingAreListed)
{
    ASSERT_NE(Pane(), nullptr);
    // Short circuit: a phase-detect action (12) with recoveries: not a
    // disabling action. Hardware under voltage: disabling but latched
    // already. Hardware over voltage: disabling with 3 recoveries. Drive
    // over temperature likewise, but its action is not on this drive.
    SetInt(0x28002C, 12);
    SetInt(0x2B0000, 3);
    SetInt(0x28002E, 1);
    SetInt(0x2B0001, 0);
    SetInt(0x28002F, 1);
    SetInt(0x2B0002, 3);
    SetInt(0x280030, 2);
    SetInt(0x2B0003, 1);
    Available(0x280030, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Hardware Over Voltage - Latched"}));

    // The probe-gated events by their probes' availability.
    SetInt(0x280032, 11);  // user dynamic brake
    SetInt(0x2B0012, 1);
    SetInt(0x280038, 3);  // user auxiliary disable
    SetInt(0x2B0031, 2);
    SetInt(0x280012, 4);  // zero velocity
    SetInt(0x2B0016, 5);
    SetInt(0x28001C, 0);  // command limiter active: no action
    SetInt(0x2B001D, 5);
    SetInt(0x28001F, 5);  // in home position
    SetInt(0x2B0020, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Hardware Over Voltage - Latched", "User Dynamic Brake - Latched",
                                                 "Zero Velocity - Latched", "In Home Position - Latched"}));
    Available(0x35000F, false);
    Available(0x31000F, false);
    Available(0x30001A, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Hardware Over Voltage - Latched", "User Aux. Disable - Latched"}));

    EXPECT_FALSE(CConfigForOrvane::IsLatchableEventAction(0));
    EXPECT_TRUE(CConfigForOrvane::IsLatchableEventAction(1));
    EXPECT_TRUE(CConfigForOrvane::IsLatchableEventAction(11));
    EXPECT_FALSE(CConfigForOrvane::IsLatchableEventAction(12));
    EXPECT_EQ(CConfigForOrvane::Events().size(), 38u);
}

TEST_F(OrvanePaneTest, ApplyWritesTheCanOpenSettingsLatchesTheEventsAndSetsTheFlagInOrder)
{
    ASSERT_NE(Pane(), nullptr);
    SetInt(0x460000, 5);
    SetInt(0x28002F, 1);  // hardware over voltage: 3 recoveries
    SetInt(0x2B0002, 3);
    SetInt(0x28002C, 12);  // short circuit: not disabling
    SetInt(0x2B0000, 3);
    SetInt(0x280032, 2);  // user dynamic brake (0x35000F available)
    SetInt(0x2B0012, 4);
    Command().SetSource(0, ControlSource(qvx_drive::kSourceAnalogInput, 0));
    Command().SetDeadbandEnabled(true);
    Command().SetGearingEnabled(true);
    fake->ClearCalls();

    EXPECT_TRUE(Pane()->Apply());
    const std::vector<std::string> expected = {
        PellixCall("SetParameterValueInt", 0x490008, 0x535), PellixCall("SetParameterValueInt", 0x490014, 0x500),
        PellixCall("SetParameterValueInt", 0x4D000B, 0x80),  PellixCall("WriteParameterVerifiedToDrive", 0x4D000B),
        PellixCall("MessageVerifiedSentStatus", 1, 1000),    PellixCall("WriteParameterToDrive", 0x40490000),
        PellixCall("SetParameterValueInt", 0x4A0011, 0xFF),  PellixCall("SetParameterValueInt", 0x4A001D, 0xFF),
        PellixCall("WriteParameterToDrive", 0x404A0000),     PellixCall("SetParameterValueInt", 0x4D000B, 1),
        PellixCall("WriteParameterToDrive", 0x4D000B),       PellixCall("SetParameterValueInt", 0x2B0002, 0),
        PellixCall("SetParameterValueInt", 0x2B0012, 0),     PellixCall("WriteParameterToDrive", 0x402B0000),
        PellixCall("SetParameterValueInt", 0x240029, 1),     PellixCall("WriteParameterToDrive", 0x40240000),
    };
    // The start-up options were already those the library needs (option
    // code 1: no phase detection, bridge disabled at power-up): no class 39.
    EXPECT_EQ(fake->CallTexts({"SetParameterValueInt", "WriteParameterToDrive", "WriteParameterVerifiedToDrive",
                               "MessageVerifiedSentStatus"}),
              expected);
    // The edited command configuration: PVT, no deadband, no gearing.
    EXPECT_TRUE(Command().SourceEquals(0, ControlSource(qvx_drive::kSourceLibraryCommand, 0)));
    EXPECT_FALSE(Command().IsDeadbandEnabled());
    EXPECT_FALSE(Command().IsGearingEnabled());
    EXPECT_EQ(DriveInt(0x2B0002), 0);
    EXPECT_EQ(DriveInt(0x2B0000), 3);
    EXPECT_EQ(DriveInt(0x240029), 1);

    // Nothing left to change: the list is empty, and apply still writes the
    // CANopen settings, the recovery counts and the flag.
    EXPECT_TRUE(Lines().empty());
    fake->ClearCalls();
    EXPECT_TRUE(Pane()->Apply());
    EXPECT_EQ(
        fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"}),
        (std::vector<std::string>{
            PellixCall("WriteParameterVerifiedToDrive", 0x4D000B), PellixCall("WriteParameterToDrive", 0x40490000),
            PellixCall("WriteParameterToDrive", 0x404A0000), PellixCall("WriteParameterToDrive", 0x4D000B),
            PellixCall("WriteParameterToDrive", 0x402B0000), PellixCall("WriteParameterToDrive", 0x40240000)}));
}

TEST_F(OrvanePaneTest, ApplyWritesTheStartUpOptionsTheHardwareNeeds)
{
    ASSERT_NE(Pane(), nullptr);
    using Options = qvx_drive::StartupOptionsSettings;
    struct Case {
        int option;
        int device;
        int phaseDetect;  // after the apply; immediately before it
        int atPowerUp;    // 0x2A0004 written
    };
    const Case cases[] = {
        {0, 1, Options::kPhaseDetectOnFirstEnable, 1},
        // Another device: phase detection is left as it was.
        {3, 2, Options::kPhaseDetectImmediately, 1},
        {2, 1, Options::kPhaseDetectNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        services.optionCode = c.option;
        SetInt(kFeedbackDevice, c.device);
        Model(1).GetControl().GetStartupOptions().SetSoftwareEnable(true);
        Model(1).GetControl().GetStartupOptions().SetPhaseDetect(Options::kPhaseDetectImmediately);
        fake->ClearCalls();
        Pane()->ApplyChanges();
        const auto& options = Model(1).GetControl().GetStartupOptions();
        EXPECT_FALSE(options.GetSoftwareEnable());
        EXPECT_EQ(options.GetPhaseDetect(), c.phaseDetect);
        // The bridge flag changed each time: one block write of the start-up
        // options, before the CANopen settings.
        const auto writes = fake->CallTexts({"WriteParameterToDrive"});
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), PellixCall("WriteParameterToDrive", 0x402A0000));
        EXPECT_EQ(DriveInt(kWord), 1);
        EXPECT_EQ(DriveInt(0x2A0004), c.atPowerUp);
    }
}

}  // namespace

}  // namespace loops_test
