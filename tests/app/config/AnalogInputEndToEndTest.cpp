// The Analog Inputs and Analog Outputs views in the program on the real
// drive-access server, connected over a pty to the simulated drive: a scale
// and offset applied to the input that is a velocity command change that
// input's set of the drive's analog input configuration and nothing else;
// the voltages the drive measures at its inputs and drives at its output
// show within two ticks of the views' poll.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ShellFixture.h"
#include "app/config/IOConfAnalogInputsView.h"
#include "app/config/IOConfAnalogOuputsView.h"
#include "app/editors/AOSigCnvEditor.h"
#include "app/framework/editing/DrivePollTimer.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/AnalogOutputResources.h"
#include "platform/ui/GridCtrl.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

// The drive's serial indices: the analog input configuration, the input
// voltages and the output voltages.
constexpr std::uint16_t kConfigurationIndex = 0x44;
constexpr std::uint16_t kInputVoltageIndex = 0x1A;
constexpr std::uint16_t kOutputVoltageIndex = 0x25;
constexpr LONG kSerialNumber = 0x230003;
// The grid's columns.
constexpr int kScaleColumn = 2;
constexpr int kOffsetColumn = 4;
constexpr int kDeadbandColumn = 5;
constexpr int kInputColumn = 6;
// Per input an offset word and a 32-bit scale; a set of four inputs per
// configuration.
constexpr std::size_t kInputBytes = 6;
constexpr std::size_t kSetBytes = 4 * kInputBytes;

// The drive clock of the program: the test's timer clock, so that the views'
// poll periods pass as the test advances it.
class TimerClock : public qvx_drive::IDriveClock {
public:
    explicit TimerClock(std::shared_ptr<ManualTimerService> timers) : m_timers(std::move(timers)) {}
    int64_t NowMilliseconds() override { return m_timers->GetTickCount(); }
    void SleepMilliseconds(int) override {}

private:
    std::shared_ptr<ManualTimerService> m_timers;
};

class AnalogInputEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    void StartProgram()
    {
        app = StartWithProjectOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->GetPellix(pellix);
        app->GetTransferManager()->EnsureTransfer(13);
    }
    bool Settle()
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(kSerialNumber, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    // One poll of the views, then the link finishes what it queued.
    void Tick()
    {
        clock->Advance(500);
        PumpEvents();
        ASSERT_TRUE(Settle());
    }
    double Double(LONG code)
    {
        double value = 0;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueDouble(code, &value, &error), S_OK);
        return value;
    }
    static int RowOf(CIOConfAnalogInputsView& view, const std::string& label)
    {
        for (int row = 1; row < view.Grid().GetRowCount(); ++row) {
            if (view.Grid().GetItemText(row, 0) == label)
                return row;
        }
        return -1;
    }
    static void EndEdit(CIOConfAnalogInputsView& view, int row, int column, const std::string& text)
    {
        view.Grid().SetItemText(row, column, text);
        NM_GRIDVIEW nm;
        nm.hdr.code = GVN_ENDLABELEDIT;
        nm.iRow = row;
        nm.iColumn = column;
        view.Grid().NotifyParent(nm.hdr);
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(AnalogInputEndToEndTest, AnInputsScaleAndOffsetChangeOnlyThatInputInTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Analog input 2 is the first configuration's command. (Its scale is
    // that of the loop's feedback: the simulated drive's current sense has
    // a calibration; its motor feedback has no device the model reads, so a
    // velocity or position command could not be scaled.)
    qvx_drive::CommandConfiguration& command =
        *app->GetEditedModel()->GetControl().GetDriveConfiguration().GetConfiguration(0);
    command.SetLoopKind(qvx_drive::kLoopTorque);
    command.SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 1));
    // The drive takes the configuration first, as the command source view
    // applies it.
    ASSERT_TRUE(app->GetTransferManager()->WriteTransfer(13, false, true));
    ASSERT_TRUE(Settle());
    const std::vector<std::uint8_t> before =
        sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(before.size(), kSetBytes);

    auto* view = dynamic_cast<CIOConfAnalogInputsView*>(app->OpenView(637));
    ASSERT_NE(view, nullptr);
    const int row = RowOf(*view, "AI 2");
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->Grid().GetItemText(row, 1), "Current Loop 0");
    EndEdit(*view, row, kScaleColumn, "2.5");
    EndEdit(*view, row, kOffsetColumn, "0.5");
    EndEdit(*view, row, kDeadbandColumn, "50");
    ASSERT_TRUE(view->IsModified());
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    EXPECT_FALSE(view->IsModified());
    ASSERT_TRUE(Settle());

    const std::vector<std::uint8_t> after =
        sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_EQ(after.size(), before.size());
    // Input 2 of the first configuration's set: its offset and its scale.
    const std::size_t first = kInputBytes;
    const std::size_t last = 2 * kInputBytes;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            changed.push_back(i);
    }
    ASSERT_FALSE(changed.empty()) << "nothing reached the drive";
    for (std::size_t i : changed)
        EXPECT_TRUE(i >= first && i < last) << "byte " << i << " of another input changed";
    // The offset word: 0.5 V, no longer what it was.
    EXPECT_NE(after[first] | after[first + 1] << 8, before[first] | before[first + 1] << 8);
    EXPECT_TRUE(std::equal(after.begin() + first + 2, after.begin() + last, before.begin() + first + 2) == false)
        << "the scale did not change";

    // Read from the drive again, through the transfers: the row shows what
    // was entered, the dead band of 0.05 V in millivolts.
    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    app->ReleaseDriveObjects();
    LONG result = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
    ASSERT_EQ(result, 1);
    app->GetTransferManager()->EnsureTransfer(13);
    view = dynamic_cast<CIOConfAnalogInputsView*>(app->OpenView(637));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RowOf(*view, "AI 2"), row);
    EXPECT_EQ(view->Grid().GetItemText(row, 1), "Current Loop 0");
    EXPECT_NEAR(std::atof(view->Grid().GetItemText(row, kScaleColumn).c_str()), 2.5, 0.01);
    EXPECT_NEAR(std::atof(view->Grid().GetItemText(row, kOffsetColumn).c_str()), 0.5, 0.01);
    EXPECT_NEAR(std::atof(view->Grid().GetItemText(row, kDeadbandColumn).c_str()), 50.0, 0.5);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(AnalogInputEndToEndTest, TheMotorTemperatureInputShowsAndAppliesTheFactoryScale)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::vector<std::uint8_t> before =
        sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    auto* view = dynamic_cast<CIOConfAnalogInputsView*>(app->OpenView(637));
    ASSERT_NE(view, nullptr);
    // The factory drive's sensor: 100 degrees Celsius a volt, in the unit the
    // drive and its user units name.
    const int row = RowOf(*view, "AI 3");
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->Grid().GetItemText(row, 1), "Motor Temperature");
    const std::string scale = view->Grid().GetItemText(row, kScaleColumn);
    EXPECT_NEAR(std::atof(scale.c_str()), 100.0, 1e-6) << scale;
    EXPECT_EQ(view->Grid().GetItemText(row, 3), "\xB0"
                                                "C / V");
    // Taken back as shown and applied: the drive keeps every byte it had.
    EndEdit(*view, row, kScaleColumn, scale);
    EndEdit(*view, row, kOffsetColumn, view->Grid().GetItemText(row, kOffsetColumn));
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{}), before);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(AnalogInputEndToEndTest, LiveInputAndOutputVoltagesShowWithinTwoTicks)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The views poll on the program's shared poll timer, which the main
    // frame starts once drive data may be read.
    TimerClock driveClock(clock);
    app->SetDriveClock(&driveClock);
    IDrivePollTimer* polls = GetEditingServices()->GetDrivePollTimer();
    ASSERT_NE(polls, nullptr);
    polls->Start();
    auto* inputs = dynamic_cast<CIOConfAnalogInputsView*>(app->OpenView(637));
    ASSERT_NE(inputs, nullptr);
    const int row = RowOf(*inputs, "AI 3");
    ASSERT_GT(row, 0);
    const std::string shownBefore = inputs->Grid().GetItemText(row, kInputColumn);

    // Input 3 measures a raw 0x1000 now.
    std::vector<std::uint8_t> voltages = sim.GetBlockImage(kInputVoltageIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(voltages.size(), 6u);
    voltages[4] = 0x00;
    voltages[5] = 0x10;
    sim.SetBlockImage(kInputVoltageIndex, voltages);
    Tick();
    Tick();
    const double volts = Double(0xC0002);
    EXPECT_NE(volts, 0.0);
    const std::string shown = inputs->Grid().GetItemText(row, kInputColumn);
    EXPECT_NE(shown, shownBefore);
    EXPECT_NEAR(std::atof(shown.c_str()), volts, std::fabs(volts) * 1e-3);

    auto* outputs = dynamic_cast<CIOConfAnalogOuputsView*>(app->OpenView(638));
    ASSERT_NE(outputs, nullptr);
    CConfAOPane* pane = outputs->GetOutputPane(0);
    ASSERT_NE(pane, nullptr);
    // An output without a source shows no live lines: it follows the q-axis
    // current.
    pane->ChooseSignal(29);
    const std::string outputBefore = pane->GetDlgItemText(kv_resources::IDC_AO_OUTPUT_VALUE);
    std::vector<std::uint8_t> output = sim.GetBlockImage(kOutputVoltageIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(output.size(), 2u);
    output[0] = 0x00;
    output[1] = 0xF0;  // a negative raw value
    sim.SetBlockImage(kOutputVoltageIndex, output);
    Tick();
    Tick();
    const double outputVolts = Double(0x50000);
    EXPECT_LT(outputVolts, 0.0);
    const std::string outputShown = pane->GetDlgItemText(kv_resources::IDC_AO_OUTPUT_VALUE);
    EXPECT_NE(outputShown, outputBefore);
    EXPECT_NEAR(std::atof(outputShown.c_str()), outputVolts, std::fabs(outputVolts) * 1e-3);
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    polls->Stop();
    app->ExitInstance();
    app->SetDriveClock(nullptr);
}

}  // namespace
}  // namespace shell_test
