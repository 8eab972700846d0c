// The source set-up panes in the program on the real drive-access server,
// connected over a pty to the simulated drive, hosted in a set-up view of
// the program's own document and frame: the interface input pane shows on
// each tick the commanded input the drive holds, the analog input pane the
// live voltage of the selected input.

#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "SourceHostView.h"
#include "app/editors/AICommandConfigPane.h"
#include "app/editors/AIConfigPane.h"
#include "app/editors/AIFeedbackConfigPane.h"
#include "app/editors/AISensorConfigPane.h"
#include "app/editors/AISigCnvEditor.h"
#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CommandProfilerPropPage.h"
#include "app/loops/CommandSourceView.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Sensor.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/AnalogInputResources.h"
#include "app/resources/CommandSourceResources.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MDIChildFrame.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ResourceTable.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using loops_test::SourceHostView;
using qvx_drive::ControlSource;

constexpr UINT kViewId = 9464;
constexpr StringEntry kStrings[] = {{kViewId, "\nSource Panes"}};
// The drive's serial indices of the commanded inputs and the analog input
// voltages.
constexpr std::uint16_t kCommandedInputIndex = 0x45;
constexpr std::uint16_t kAnalogVoltageIndex = 0x1A;
constexpr LONG kSerialNumber = 0x230003;

class CommandSourceEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    // The program connected to the simulated drive with its project read,
    // and the test view's template added.
    void StartProgram()
    {
        app = StartWithProjectOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->GetPellix(pellix);
        SourceHostView::AddTemplate();
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(CKavelin300Doc), RUNTIME_CLASS(CMDIChildFrame),
                                                  RUNTIME_CLASS(SourceHostView)));
        app->GetTransferManager()->EnsureTransfer(13);
    }
    qvx_drive::DriveConfigurationSettings& Edited()
    {
        return app->GetEditedModel()->GetControl().GetDriveConfiguration();
    }
    // A verified read of the parameter (or block) came back from the drive.
    bool ReadFromDrive(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    // Everything queued before has been answered: a verified read behind it
    // came back.
    bool Settle() { return ReadFromDrive(kSerialNumber); }
    // One tick of the panes' timers, then the link finishes what it queued.
    void Tick()
    {
        clock->Advance(500);
        PumpEvents();
        ASSERT_TRUE(Settle());
    }
    static std::vector<std::uint8_t> Words32(const std::vector<std::int32_t>& values)
    {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t value : values) {
            const auto word = static_cast<std::uint32_t>(value);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
        return bytes;
    }
    static std::string Fixed2(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return std::string(text) == "-0.00" ? "0.00" : text;
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(CommandSourceEndToEndTest, TheInterfacePaneShowsTheDrivesCommandedInputOnEachTick)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    LONG eighth = -1;
    ASSERT_EQ(pellix->IsAvailable(0x340007, &eighth), S_OK);
    const std::size_t inputs = eighth != 0 ? 8 : 4;
    // Interface input 2 is the first configuration's velocity-loop command.
    qvx_drive::CommandConfiguration& command = *Edited().GetConfiguration(0);
    command.SetLoopKind(qvx_drive::kLoopVelocity);
    command.SetSource(0, ControlSource(qvx_drive::kSourceInterfaceInput, 1));
    std::vector<std::int32_t> registers(inputs, 0);
    registers[1] = 0x00018000;  // 1.5
    sim.SetBlockImage(kCommandedInputIndex, Words32(registers));

    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    ASSERT_NE(host, nullptr);
    auto* pane = host->Embed<CCSInterfaceInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->InputList().GetCount(), static_cast<int>(inputs));
    ASSERT_EQ(pane->GetChosenInput(), 1);
    ASSERT_EQ(pane->GetShownInput(), 1);
    EXPECT_EQ(pane->GetSourceCode(), 25);

    // The first read was queued when the input was selected; the tick after
    // it came back shows what the drive holds.
    ASSERT_TRUE(Settle());
    Tick();
    IEditingServices* services = GetEditingServices();
    ASSERT_NE(services, nullptr);
    const double scaling = services->GetCurrentScaling();
    CUserUnitsTranslation& translation = app->GetUserUnitsTranslation();
    EXPECT_EQ(pane->GetDlgItemText(kv_resources::IDC_CS_INTERFACE_REGISTER), "00018000");
    EXPECT_EQ(pane->GetDlgItemText(kv_resources::IDC_CS_INTERFACE_SCALED),
              Fixed2(translation.ToDisplayVelocity(1.5 * scaling)));
    EXPECT_EQ(pane->GetDlgItemText(kv_resources::IDC_CS_INTERFACE_UNITS), translation.GetVelocityUnitLabel());

    // The drive's register changes: the pane follows within two ticks.
    registers[1] = -0x00020000;  // -2
    sim.SetBlockImage(kCommandedInputIndex, Words32(registers));
    Tick();
    Tick();
    EXPECT_EQ(pane->GetDlgItemText(kv_resources::IDC_CS_INTERFACE_REGISTER), "FFFE0000");
    EXPECT_EQ(pane->GetDlgItemText(kv_resources::IDC_CS_INTERFACE_SCALED),
              Fixed2(translation.ToDisplayVelocity(-2.0 * scaling)));
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(CommandSourceEndToEndTest, TheAnalogPaneShowsTheSelectedInputsLiveVoltage)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Analog input 3 serves the motor temperature.
    Edited().SetSource(qvx_drive::kSlotMotorTemperatureInput, ControlSource(qvx_drive::kSourceAnalogInput, 2));
    std::vector<std::uint8_t> voltages(2 * 4, 0);
    voltages[2 * 2] = 0x00;
    voltages[2 * 2 + 1] = 0x10;  // input 3: raw 0x1000

    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    ASSERT_NE(host, nullptr);
    auto* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::MotorTemperatureInput, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetChosenInput(), 2);
    AIConfigPane* input = pane->GetInputPane();
    ASSERT_NE(dynamic_cast<AISensorConfigPane*>(input), nullptr);
    ASSERT_TRUE(pane->IsTimerRunning()) << "the drive is connected";
    const std::string before = input->GetDlgItemText(kv_resources::IDC_AI_INPUT_VALUE);

    sim.SetBlockImage(kAnalogVoltageIndex, voltages);
    Tick();
    Tick();
    // What the server now holds for the input, as the pane shows it.
    double volts = 0;
    PARAMETER_ERRORS error = PARAMETER_OK;
    ASSERT_EQ(pellix->GetParameterValueDouble(0xC0002, &volts, &error), S_OK);
    EXPECT_NE(volts, 0.0);
    const std::string shown = input->GetDlgItemText(kv_resources::IDC_AI_INPUT_VALUE);
    EXPECT_NE(shown, before);
    EXPECT_NEAR(std::atof(shown.c_str()), volts, std::fabs(volts) * 1e-4);
    EXPECT_TRUE(input->GetDlgItem(kv_resources::IDC_AI_INPUT_VALUE)->IsWindowVisible());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

// The gain of the analog feedback device of input 0 in a model, or NaN when
// it has none.
double FeedbackScale(qvx_drive::DriveModel& model)
{
    qvx_drive::Device* device =
        model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(qvx_drive::kSourceAnalogInput, 0), 2);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    const auto* linear = sensor ? dynamic_cast<const qvx_drive::LinearCalibration*>(sensor->GetCalibration()) : nullptr;
    return linear ? linear->GetGain() : std::nan("");
}

// The analog pane on the velocity feedback, its scale edited and the pane
// closed without an apply: the edited model takes the drive's device again,
// or has none when the drive's configuration does not use the input.
TEST_F(CommandSourceEndToEndTest, ClosingTheAnalogPaneDropsAnEditedFeedbackScale)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    qvx_drive::DriveModel& values = *app->GetDriveValuesModel();
    qvx_drive::DriveModel& edited = *app->GetEditedModel();
    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    ASSERT_NE(host, nullptr);
    const ControlSource input1(qvx_drive::kSourceAnalogInput, 0);
    const ControlSource none(qvx_drive::kSourceNone, 0);
    for (const bool driveUsesIt : {true, false}) {
        SCOPED_TRACE(driveUsesIt);
        // Analog input 1 is the velocity feedback of the edited model, and of
        // the drive's when it uses it.
        values.GetControl().GetDriveConfiguration().SetSource(qvx_drive::kSlotVelocityFeedback,
                                                              driveUsesIt ? input1 : none);
        manager->ReadTransfer(1, 0);
        manager->RevertTransfer(1);
        edited.GetControl().GetDriveConfiguration().SetSource(qvx_drive::kSlotVelocityFeedback, input1);
        const double driveScale = FeedbackScale(values);
        ASSERT_EQ(std::isnan(driveScale), !driveUsesIt);

        auto* pane = host->Embed<CCSAnalogInputDialog>(SourceTarget::VelocityFeedback, 0);
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->GetChosenInput(), 0);
        AISigCnvEditor* editor = pane->GetShownEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->GetKind(), AISigCnvEditor::kVelocityFeedback);
        const double changed = driveUsesIt ? 4 * driveScale + 1 : 3.0;
        ASSERT_TRUE(editor->ChangeDouble(AISigCnvEditor::kScale, changed));
        ASSERT_EQ(FeedbackScale(edited), changed);

        host->RemoveChildPane(pane);
        pane->DestroyWindow();
        if (driveUsesIt)
            EXPECT_EQ(FeedbackScale(edited), driveScale);
        else
            EXPECT_TRUE(std::isnan(FeedbackScale(edited))) << "the edited device is gone";
        EXPECT_EQ(std::isnan(FeedbackScale(values)), !driveUsesIt);
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

// The user picks the entry of the view's list whose item data is `value`.
void Choose(CWnd& view, int comboId, int value)
{
    auto* combo = view.GetDlgItemAs<CComboBox>(comboId);
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (static_cast<int>(combo->GetItemData(i)) != value)
            continue;
        combo->SetCurSel(i);
        view.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
        PumpEvents();
        return;
    }
    FAIL() << "no entry " << value;
}

TEST_F(CommandSourceEndToEndTest, ASourceChosenAndAppliedInConfiguration0IsTheDrivesAfterAReadBack)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    auto* view = dynamic_cast<CCommandSourceView*>(app->OpenView(345));
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(*view, kv_resources::IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity));
    ASSERT_NO_FATAL_FAILURE(
        Choose(*view, kv_resources::IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceCommunicationChannel));
    CCommandProfilerPropPage* page = view->GetLimiterPage();
    ASSERT_NE(page, nullptr);
    page->CheckRadioButton(kv_resources::IDC_CL_OFF, kv_resources::IDC_CL_ACCEL_DECEL,
                           kv_resources::IDC_CL_LINEAR_RAMP);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_CL_LINEAR_RAMP, BN_CLICKED), 0);
    PumpEvents();
    ASSERT_TRUE(view->IsModified());
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(view->IsModified());

    // The drive's configuration read back into the drive values.
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    qvx_drive::CommandConfiguration& values =
        *app->GetDriveValuesModel()->GetControl().GetDriveConfiguration().GetConfiguration(0);
    values.SetLoopKind(qvx_drive::kLoopTorque);
    ASSERT_TRUE(manager->ReadFromDrive(13, true));
    ASSERT_TRUE(Settle());
    manager->ReadTransfer(13, 0);
    EXPECT_EQ(values.GetLoopKind(), qvx_drive::kLoopVelocity);
    EXPECT_EQ(values.GetSource(0)->GetKind(), qvx_drive::kSourceCommunicationChannel);
    EXPECT_EQ(values.GetLimiterMode(), 2);
    for (const auto& shown : boxes->ShownBoxes())
        ADD_FAILURE() << "box: " << shown.text;
    app->ExitInstance();
}

// The user types into an edit of a shown window and moves on to `next`,
// which commits the entry.
void TypeInto(CWnd& window, int editId, const std::string& text, int nextId)
{
    CWnd* edit = window.GetDlgItem(editId);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    for (int i = 0; i < 100 && CWnd::GetFocus() != edit; ++i) {
        PumpEvents();
        QTest::qWait(5);
    }
    ASSERT_EQ(CWnd::GetFocus(), edit);
    edit->SetWindowText(text);
    window.GetDlgItem(nextId)->SetFocus();
    PumpEvents();
}

// The simulated drive (firmware level 54): the control-loop configuration
// block's 16-bit words, the motor temperature's source code fifth,
// configuration 0's mode word third and its command source code eleventh;
// the drive's control word bit that disables the
// bridge.
constexpr std::uint16_t kConfigurationIndex = 0xD0;
constexpr std::size_t kModeWordOffset = 2 * 2;
constexpr std::size_t kCommandSourceOffset = 2 * 10;
constexpr std::size_t kTemperatureSourceOffset = 2 * 4;
constexpr std::uint16_t kBridgeDisableBit = 0x0001;
constexpr LONG kConfigurationBlock = 0x402F0000;
constexpr LONG kModeWordCode = 0x2F0047;
constexpr LONG kCommandSourceCode = 0x2F004D;
constexpr LONG kLimiterBlock = 0x40370000;
// Configuration 0's four velocity ramp rates, in the order of the page's
// rows: positive target rising and falling, negative target rising and
// falling.
constexpr LONG kRateCodes[4] = {0x37001A, 0x37001B, 0x37001D, 0x37001C};
constexpr int kLinearRamp = 2;

// Configuration 0 of an enabled drive set to the velocity loop, analog
// input 3 as its command and a linear ramp, applied in the view: the
// program's own command configuration monitor asks to disable the bridge,
// OK disables it at the drive, and the drive's blocks hold the mode word,
// the command source code 22 and the four rates.
TEST_F(CommandSourceEndToEndTest, AnAnalogCommandWithARampAppliedOnAnEnabledDriveDisablesTheBridgeFirst)
{
    // The factory drive reads its motor temperature on analog input 3 (code
    // 22 in the fifth word): this drive has no temperature input, so that
    // the input is free.
    std::vector<std::uint8_t> factory = sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(factory.size(), kTemperatureSourceOffset + 2);
    ASSERT_EQ(factory[kTemperatureSourceOffset], 22);
    factory[kTemperatureSourceOffset] = 0;
    factory[kTemperatureSourceOffset + 1] = 0;
    sim.SetBlockImage(kConfigurationIndex, factory);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The application's monitor approves class 13 from now on.
    app->realCommandMonitor = true;
    app->ReleaseDriveObjects();
    app->GetTransferManager()->EnsureTransfer(13);
    app->GetTransferManager()->EnsureTransfer(7);
    ASSERT_EQ(pellix->CommandEnableBridge(), S_OK);
    ASSERT_TRUE(Settle());
    app->Frame()->SetDriveEnabledFlag(true);
    const std::size_t wordsBefore = sim.ReceivedControlWords().size();
    ASSERT_GT(wordsBefore, 0u);
    ASSERT_EQ(sim.ReceivedControlWords().back() & kBridgeDisableBit, 0) << "the bridge is on";
    const std::vector<std::uint8_t> opening =
        sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(opening.size(), kCommandSourceOffset + 2);

    QWidget* window = app->Frame()->GetMainWindow();
    window->show();
    window->activateWindow();
    auto* view = dynamic_cast<CCommandSourceView*>(app->OpenView(345));
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(*view, kv_resources::IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity));
    ASSERT_NO_FATAL_FAILURE(Choose(*view, kv_resources::IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceAnalogInput));
    auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view->GetSetupPane());
    ASSERT_NE(analog, nullptr);
    CSelectableCheckListBox& inputs = analog->InputList();
    ASSERT_GE(inputs.GetCount(), 3);
    inputs.SetCurSel(2);
    inputs.SetCheck(2, 1);
    analog->SendMessage(WM_COMMAND, MAKEWPARAM(inputs.GetDlgCtrlID(), CLBN_CHKCHANGE),
                        reinterpret_cast<LPARAM>(inputs.m_hWnd));
    PumpEvents();
    ASSERT_EQ(analog->GetSourceCode(), 22);

    CCommandProfilerPropPage* page = view->GetLimiterPage();
    ASSERT_NE(page, nullptr);
    page->CheckRadioButton(kv_resources::IDC_CL_OFF, kv_resources::IDC_CL_ACCEL_DECEL,
                           kv_resources::IDC_CL_LINEAR_RAMP);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_CL_LINEAR_RAMP, BN_CLICKED), 0);
    PumpEvents();
    const int edits[4] = {kv_resources::IDC_CL_EDIT_1, kv_resources::IDC_CL_EDIT_2, kv_resources::IDC_CL_EDIT_3,
                          kv_resources::IDC_CL_EDIT_4};
    for (int row = 0; row < 4; ++row)
        ASSERT_NO_FATAL_FAILURE(TypeInto(*page, edits[row], std::to_string(1000 * (row + 1)), edits[(row + 1) % 4]));
    ASSERT_TRUE(view->IsModified());

    double openingRates[4] = {};
    PARAMETER_ERRORS error = PARAMETER_OK;
    for (int row = 0; row < 4; ++row)
        ASSERT_EQ(pellix->GetParameterValueDouble(kRateCodes[row], &openingRates[row], &error), S_OK);

    boxes->Answer(IDOK);
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(view->IsModified());
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().front().caption, "Disable Bridge Confirmation");
    for (std::size_t i = 1; i < boxes->ShownBoxes().size(); ++i)
        ADD_FAILURE() << "box: " << boxes->ShownBoxes()[i].text;

    // The bridge went off at the drive.
    const std::vector<std::uint16_t> words = sim.ReceivedControlWords();
    ASSERT_GT(words.size(), wordsBefore);
    EXPECT_NE(words.back() & kBridgeDisableBit, 0) << "the bridge stayed on";

    // The configuration block: configuration 0's mode word with the velocity
    // loop and the linear ramp, the rest of the word as it was; analog
    // input 3 (code 22) as its command source.
    const std::vector<std::uint8_t> image =
        sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_EQ(image.size(), opening.size());
    auto word = [](const std::vector<std::uint8_t>& bytes, std::size_t at) {
        return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8);
    };
    const unsigned mode = word(image, kModeWordOffset);
    EXPECT_EQ((mode >> 1) & 7u, static_cast<unsigned>(qvx_drive::kLoopVelocity));
    EXPECT_EQ((mode >> 4) & 15u, static_cast<unsigned>(kLinearRamp));
    // Gain set 0 and the configuration number 0, as they were.
    EXPECT_EQ(mode & 0xE001u, word(opening, kModeWordOffset) & 0xE001u) << "the word's other bits";
    EXPECT_EQ(word(image, kCommandSourceOffset), 22u);
    // The server reads the same words back from the drive.
    for (LONG block : {kConfigurationBlock, kLimiterBlock})
        ASSERT_TRUE(ReadFromDrive(block)) << std::hex << block;
    LONG value = -1;
    ASSERT_EQ(pellix->GetParameterValueInt(kModeWordCode, &value, &error), S_OK);
    EXPECT_EQ(static_cast<unsigned>(value) & 0xFFFFu, mode);
    ASSERT_EQ(pellix->GetParameterValueInt(kCommandSourceCode, &value, &error), S_OK);
    EXPECT_EQ(value, 22);

    // The limiter block holds the four rates as typed, in the drive's units:
    // 1, 2, 3 and 4 times the first (within the 2^-32 steps of its counts),
    // where the drive held none before.
    double rates[4] = {};
    for (int row = 0; row < 4; ++row) {
        ASSERT_EQ(pellix->GetParameterValueDouble(kRateCodes[row], &rates[row], &error), S_OK);
        EXPECT_NE(rates[row], openingRates[row]) << "row " << row;
    }
    ASSERT_GT(rates[0], 0.0);
    for (int row = 1; row < 4; ++row)
        EXPECT_NEAR(rates[row] / rates[0], row + 1.0, 1e-4) << "row " << row;
    app->ExitInstance();
}


// Analog input 3's scale in configuration 0 as the drive holds it, read and
// written directly: the drive keeps a scale for every input, whether it is
// the configuration's command or not.
constexpr LONG kInput3ScaleCode = 0x150021 + 2 * 2;

// The user ticks analog input 3 in the analog pane of the view.
void TickInput3(CCommandSourceView& view)
{
    auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view.GetSetupPane());
    ASSERT_NE(analog, nullptr);
    CSelectableCheckListBox& inputs = analog->InputList();
    ASSERT_GE(inputs.GetCount(), 3);
    inputs.SetCurSel(2);
    inputs.SetCheck(2, 1);
    analog->SendMessage(WM_COMMAND, MAKEWPARAM(inputs.GetDlgCtrlID(), CLBN_CHKCHANGE),
                        reinterpret_cast<LPARAM>(inputs.m_hWnd));
    PumpEvents();
    ASSERT_EQ(analog->GetSourceCode(), 22);
    ASSERT_NE(dynamic_cast<AICommandConfigPane*>(analog->GetInputPane()), nullptr);
}

// Another command source chosen for configuration 0, then analog input 3,
// whose scale the drive holds though it serves no command: the pane shows
// the drive's scale (not a default scale the drive never held); a scale of
// 0 typed over it is refused with the editor's reason and the field shows
// the drive's scale again; the apply (as "Keep changes" makes it) leaves
// the drive's scale as it was. The same after the source is changed away
// from the input and back again.
TEST_F(CommandSourceEndToEndTest, AChosenAnalogCommandShowsAndKeepsTheScaleTheDriveHolds)
{
    // The factory drive reads its motor temperature on analog input 3: this
    // drive has none, so that the input is free.
    std::vector<std::uint8_t> factory = sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(factory.size(), kTemperatureSourceOffset + 2);
    factory[kTemperatureSourceOffset] = 0;
    factory[kTemperatureSourceOffset + 1] = 0;
    sim.SetBlockImage(kConfigurationIndex, factory);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The drive's scale: three times the drive's 1.0 (18 fraction bits).
    constexpr LONG kHeld = 3 * 0x40000;
    PARAMETER_ERRORS error = PARAMETER_OK;
    ASSERT_EQ(pellix->SetParameterValueInt(kInput3ScaleCode, kHeld, &error), S_OK);
    ULONG handle = 0, status = 0, sent = 0;
    LONG queued = 0;
    ASSERT_EQ(pellix->WriteParameterVerifiedToDrive(kInput3ScaleCode, &handle, &queued), S_OK);
    ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent), S_OK);
    ASSERT_EQ(sent, 1u);
    ASSERT_TRUE(app->GetTransferManager()->ReadFromDrive(1, true));
    const auto driveScale = [&] {
        LONG value = -1;
        EXPECT_TRUE(ReadFromDrive(kInput3ScaleCode));
        EXPECT_EQ(pellix->GetParameterValueInt(kInput3ScaleCode, &value, &error), S_OK);
        return value;
    };
    ASSERT_EQ(driveScale(), kHeld);

    QWidget* window = app->Frame()->GetMainWindow();
    window->show();
    window->activateWindow();
    auto* view = dynamic_cast<CCommandSourceView*>(app->OpenView(345));
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(*view, kv_resources::IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity));
    for (const bool throughAnotherSource : {false, true}) {
        SCOPED_TRACE(throughAnotherSource ? "away and back" : "chosen");
        if (throughAnotherSource) {
            ASSERT_NO_FATAL_FAILURE(
                Choose(*view, kv_resources::IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceCommunicationChannel));
        }
        ASSERT_NO_FATAL_FAILURE(Choose(*view, kv_resources::IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceAnalogInput));
        ASSERT_NO_FATAL_FAILURE(TickInput3(*view));
        auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view->GetSetupPane());
        AIConfigPane* input = analog->GetInputPane();
        AISigCnvEditor* editor = analog->GetChosenEditor();
        ASSERT_NE(editor, nullptr);

        // What the pane shows is the drive's scale, in the pane's units.
        double shownScale = 0.0;
        ASSERT_TRUE(editor->GetDouble(AISigCnvEditor::kScale, shownScale));
        const std::string shown = input->GetDlgItemText(kv_resources::IDC_AI_SCALE_EDIT);
        EXPECT_NE(shown, "0");
        EXPECT_NEAR(std::atof(shown.c_str()), shownScale, std::fabs(shownScale) * 1e-5);
        // The drive's 3.0 against the 1.0 of a device the editor makes.
        const std::unique_ptr<qvx_drive::Device> made = editor->CreateRoleDevice();
        ASSERT_NE(made, nullptr);
        const auto* linear = dynamic_cast<const qvx_drive::LinearCalibration*>(made->GetSensor(0)->GetCalibration());
        ASSERT_NE(linear, nullptr);
        const auto* held = dynamic_cast<const qvx_drive::LinearCalibration*>(
            editor->GetDevice()->GetSensor(0)->GetCalibration());
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held->GetGain(), linear->GetGain()) << "not the default";

        // 0 typed over it: refused with the reason, the drive's scale shown.
        ASSERT_NO_FATAL_FAILURE(
            TypeInto(*input, kv_resources::IDC_AI_SCALE_EDIT, "0", kv_resources::IDC_AI_OFFSET_EDIT));
        EXPECT_EQ(input->GetDlgItem(kv_resources::IDC_AI_SCALE_EDIT)->GetBalloonTip().text,
                  "Scaling cannot be zero.");
        EXPECT_EQ(input->GetDlgItemText(kv_resources::IDC_AI_SCALE_EDIT), shown);

        ASSERT_TRUE(view->IsModified());
        view->ValidateAndApply();
        PumpEvents();
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(view->IsModified());
        EXPECT_EQ(driveScale(), kHeld) << "the apply kept the drive's scale";
    }
    for (const auto& box : boxes->ShownBoxes())
        ADD_FAILURE() << "box: " << box.text;
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
