// The waveform generator page and the command configuration monitor through
// the whole program and the real server to the drive simulator over a pty:
// the generator started on the velocity loop leaves the drive generating with
// the computed counts and slopes in its generator block, unchecking "Enabled"
// gives the loop back to the configuration with the bridge disabled, a drive
// that leaves waveform mode by itself unchecks the page within one tick, and
// the monitor's Yes takes a jogging drive out of jog mode before the drive
// configuration is written.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Page = CWaveFormGeneratorPage;

constexpr std::uint16_t kWaveformIndex = 0xC0;
constexpr std::uint16_t kSelectionRequestIndex = 0xD1;
constexpr std::uint16_t kActiveModeStatusIndex = 0xD3;
constexpr std::uint16_t kLoopConfigurationIndex = 0xD0;
// The word of configuration 0 (its loops in bits 1 to 3), as the drive leaves
// the factory (torque only).
constexpr std::size_t kConfigurationWordOffset = 4;
constexpr std::uint32_t kFactoryConfigurationWord = 274;
constexpr std::uint16_t kInhibitBit = 0x0001;
constexpr double kSlopeScale = 9.31322574615e-10;

constexpr UINT kHostTemplate = 9310;
constexpr DlgTemplate kHost{kHostTemplate, "Scope", 0, 0, 200, 160, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

std::uint32_t Field(const Bytes& image, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width && offset + i < image.size(); ++i)
        value |= static_cast<std::uint32_t>(image[offset + i]) << (8 * i);
    return value;
}

void PutField(Bytes& image, std::size_t offset, std::uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width && offset + i < image.size(); ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class WaveformEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (page) {
            page->DestroyWindow();
            page.reset();
        }
        host.DestroyWindow();
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        sim.Stop();
        ShellTest::TearDown();
    }

    void StartConnected()
    {
        // Configuration 0 runs the position loop around the velocity loop.
        Bytes loops = sim.GetBlockImage(kLoopConfigurationIndex).value_or(Bytes{});
        ASSERT_EQ(Field(loops, kConfigurationWordOffset, 2), kFactoryConfigurationWord);
        PutField(loops, kConfigurationWordOffset, (kFactoryConfigurationWord & ~0xEu) | (4u << 1), 2);
        sim.SetBlockImage(kLoopConfigurationIndex, loops);
        app = StartConnectedOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        ASSERT_TRUE(app->HasExclusiveAccess());
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
    }

    // The page as the oscilloscope view makes it.
    void OpenPage()
    {
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        page = std::make_unique<Page>();
        ASSERT_TRUE(page->Create(kv_resources::IDD_WAVEFORM_GENERATOR, &host));
    }

    void CheckEnabled(bool on)
    {
        page->GetDlgItemAs<CButton>(kv_resources::IDC_WAVEFORM_ENABLED)->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        page->OnEnabled();
    }
    void ChooseTarget(const std::string& text)
    {
        CComboBox* list = page->GetDlgItemAs<CComboBox>(kv_resources::IDC_WAVEFORM_TARGET);
        const int index = list->FindStringExact(-1, text);
        ASSERT_NE(index, CB_ERR) << text;
        list->SetCurSel(index);
        page->OnTargetChanged();
    }
    void ChooseType(int type)
    {
        page->GetDlgItemAs<CComboBox>(kv_resources::IDC_WAVEFORM_TYPE)->SetCurSel(type);
        page->OnTypeChanged();
    }
    std::uint32_t CommandSourceControl() const
    {
        return Field(sim.GetBlockImage(kActiveModeStatusIndex).value_or(Bytes{}), 2, 2);
    }

    // The generator started on the velocity loop with a triangle wave.
    void StartGenerator()
    {
        ASSERT_NO_FATAL_FAILURE(OpenPage());
        CheckEnabled(true);
        ASSERT_TRUE(page->IsEnabledChecked());
        ASSERT_NO_FATAL_FAILURE(ChooseTarget("Velocity Loop"));
        ChooseType(Page::kTriangle);
        ASSERT_TRUE(WaitUntil([&] { return CommandSourceControl() == 1; }))
            << "the drive did not take its command from the generator";
    }

    drivesim::DriveProfile profile;
    // The profile's images alone: the tests set the loop and mode blocks.
    drivesim::SimulatedDrive drive{drivesim::DriveSetup::ProfileOnly(profile)};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
    CDialog host;
    std::unique_ptr<Page> page;
};

TEST_F(WaveformEndToEndTest, TheGeneratorDrivesTheVelocityLoopAndUncheckingGivesItBackWithTheBridgeDisabled)
{
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(StartGenerator());
    EXPECT_TRUE(faults.empty());

    // 1 Hz and 50 % at the drive's update rate.
    double rate = 0;
    app->GetCurrentScaling(rate);
    ASSERT_GT(rate, 0);
    const auto a = static_cast<std::uint32_t>(std::trunc(rate));
    const auto c = static_cast<std::uint32_t>(std::trunc(a - a * 0.5 + 1));
    const auto lower = static_cast<std::uint32_t>(1.0 / (a - c) / kSlopeScale);
    const auto upper = static_cast<std::uint32_t>(1.0 / c / kSlopeScale);
    Bytes image;
    const bool written = WaitUntil([&] {
        image = sim.GetBlockImage(kWaveformIndex).value_or(Bytes{});
        // The type change writes the block twice (with the amplitude, then
        // with the slopes): the second write is the one to wait for.
        return Field(image, 0, 2) == Page::kTriangle && Field(image, 2, 4) == a && Field(image, 6, 4) == c &&
               Field(image, 18, 4) != 0;
    });
    EXPECT_TRUE(written) << "signal type " << Field(image, 0, 2) << ", period " << Field(image, 2, 4) << ", compare "
                         << Field(image, 6, 4);
    EXPECT_NEAR(Field(image, 18, 4), lower, 1.0);
    EXPECT_NEAR(Field(image, 22, 4), upper, 1.0);
    EXPECT_EQ(Field(image, 10, 4), 0u) << "the amplitude starts at 0";

    // The user stops it with the bridge enabled.
    app->Frame()->SetDriveEnabledFlag(true);
    const std::size_t wordsBefore = sim.ReceivedControlWords().size();
    CheckEnabled(false);
    EXPECT_TRUE(WaitUntil([&] { return CommandSourceControl() == 0; })) << "the loop stayed on the generator";
    EXPECT_TRUE(WaitUntil([&] { return Field(sim.GetBlockImage(kWaveformIndex).value_or(Bytes{}), 0, 2) == 0; }))
        << "the signal type stayed on";
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::uint16_t> words = sim.ReceivedControlWords();
        return words.size() > wordsBefore && (words.back() & kInhibitBit) != 0;
    })) << "the bridge disable did not reach the drive";
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().back().text, "The bridge is disabled to prevent unexpected motion.");
    app->Frame()->SetDriveEnabledFlag(false);
}

TEST_F(WaveformEndToEndTest, ADriveThatLeavesWaveformModeByItselfUnchecksThePageWithinOneTick)
{
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(StartGenerator());
    clock->Advance(Page::kTimerPeriodMs);
    ASSERT_TRUE(page->IsEnabledChecked()) << "a tick on a generating drive changes nothing";

    Bytes status = sim.GetBlockImage(kActiveModeStatusIndex).value_or(Bytes{});
    PutField(status, 2, 0, 2);
    sim.SetBlockImage(kActiveModeStatusIndex, status);
    clock->Advance(Page::kTimerPeriodMs);
    EXPECT_FALSE(page->IsEnabledChecked());
    EXPECT_EQ(page->GetTarget(), 0);
    EXPECT_TRUE(faults.empty());
}

TEST_F(WaveformEndToEndTest, TheMonitorsYesTakesAJoggingDriveOutOfJogModeBeforeTheConfigurationIsWritten)
{
    // A drive in jog mode: its request and its status both name the jog
    // module.
    for (std::uint16_t index : {kSelectionRequestIndex, kActiveModeStatusIndex}) {
        Bytes image = sim.GetBlockImage(index).value_or(Bytes{});
        ASSERT_GE(image.size(), 4u);
        PutField(image, 2, JogModuleOutput, 2);
        sim.SetBlockImage(index, image);
    }
    app = StartConnectedOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->SetAccessLevel(0);
    app->GetPellix(pellix);
    ASSERT_TRUE(pellix);
    LONG read = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
    ActiveDriveMode mode{};
    LONG result = 0;
    ASSERT_EQ(pellix->GetActiveDriveMode(&mode, ReadValuesFromTheDrive, &result), S_OK);
    ASSERT_EQ(mode.CommandSourceControl, JogModuleOutput);

    app->realCommandMonitor = true;
    app->ReleaseDriveObjects();
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    // A change of the configuration switching to write.
    qvx_drive::DriveConfigurationSettings& edited = app->GetEditedModel()->GetControl().GetDriveConfiguration();
    edited.SetSecondConfigurationEnabled(!edited.IsSecondConfigurationEnabled());
    sim.ClearJournal();
    boxes->Answer(IDYES);
    ASSERT_TRUE(manager->ApproveChange(13));
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().back().caption, "Exit Jogging");
    EXPECT_TRUE(manager->WriteTransfer(13, false, false));
    EXPECT_TRUE(WaitUntil([&] { return CommandSourceControl() == 0; })) << "the drive stayed in jog mode";

    // The request that leaves jog mode reaches the drive before the drive
    // configuration does.
    std::ptrdiff_t leave = -1;
    std::ptrdiff_t configuration = -1;
    ASSERT_TRUE(WaitUntil([&] {
        const auto journal = sim.Journal();
        leave = configuration = -1;
        for (std::size_t i = 0; i < journal.size(); ++i) {
            const drivesim::Request& request = journal[i].request;
            if (request.operation != drivesim::kOperationWrite)
                continue;
            if (request.index == kSelectionRequestIndex && leave < 0)
                leave = static_cast<std::ptrdiff_t>(i);
            if (request.index == kLoopConfigurationIndex && configuration < 0)
                configuration = static_cast<std::ptrdiff_t>(i);
        }
        return leave >= 0 && configuration >= 0;
    })) << "leave "
        << leave << ", configuration " << configuration;
    std::string writes;
    for (const auto& entry : sim.Journal())
        writes += std::to_string(entry.request.operation) + ":" + std::to_string(entry.request.index) + " ";
    EXPECT_LT(leave, configuration) << writes;
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
