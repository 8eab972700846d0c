// The multimeter opened in the program on the fake server, offscreen, its
// timers on the test clock: the displays and unit texts with automatic and
// chosen scales, the conversions of positions, the offsets of analog inputs,
// the settling after a change of signal, the minimum's reset, the timers'
// life with the connection, a failing server call, the scale shared between
// views, and the program's command route to the view and from it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "ServicesFixture.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/Encoder.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/resources/MultimeterResources.h"
#include "app/scope/MultiMeter.h"
#include "app/shell/PlaceholderView.h"
#include "app/units/UnitRegistry.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/ScriptedFileDialog.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kMultimeterView = 217;
constexpr UINT kMultimeterCommand = 32818;

// Signals of the catalog.
constexpr UINT kIqMeasured = 11;  // Amps, double
constexpr int32_t kIqMeasuredCode = 0x20002;
constexpr UINT kDcBus = 19;  // Volts, double
constexpr int32_t kDcBusCode = 0x70000;
constexpr UINT kPositionMeasured = 50;  // position label, int, position conversion
constexpr int32_t kPositionCode = 0x3B0000;
constexpr UINT kAnalogInput3 = 25;
constexpr UINT kAnalogInput5 = 27;

// Registry ids of the position units.
constexpr int kCentimetre = 15;
constexpr int kMillimetre = 14;
constexpr int kMillimetrePerSecond = 35;

// What a display of the multimeter's settings shows for a value.
std::string Shown(double value)
{
    CSevenSegmentDisplay display;
    display.SetDigits(6, 3);
    display.SetShowSign(TRUE);
    display.SetDisplayValue(value);
    return display.GetDisplayText();
}

// Records the popup menus shown and chooses nothing.
class RecordingPopups : public IPopupMenuService {
public:
    UINT Track(CMenu& menu, CPoint point) override
    {
        shown.push_back(&menu);
        points.push_back(point);
        return choice;
    }
    std::vector<CMenu*> shown;
    std::vector<CPoint> points;
    UINT choice = 0;
};

class MultiMeterViewTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        CMultiMeter::Shared() = CMultiMeter::SharedState{};
    }
    void TearDown() override
    {
        app.reset();
        SetPopupMenuService(nullptr);
        CMultiMeter::Shared() = CMultiMeter::SharedState{};
        ServicesTest::TearDown();
    }

    // The program on the fake server with a ready project; the main frame
    // has seen the drive connected, so that opening the view is all that
    // happens next.
    void StartProgram()
    {
        app = StartWithServer();
        fake = Fake();
        ASSERT_NE(fake, nullptr);
        fake->SetResult("GetNumberOfAnalogInputs", 5);
        app->SetProjectActive(1);
        app->Frame()->SetProjectReady(true);
        clock->Advance(3000);
    }
    CMultiMeter* Open()
    {
        app->Frame()->SendMessage(WM_COMMAND, kMultimeterCommand);
        return dynamic_cast<CMultiMeter*>(app->FindOpenView("Multimeter"));
    }
    // Chooses the signal as its menu item does.
    static void Choose(CMultiMeter& view, UINT id) { view.SendMessage(WM_COMMAND, id, 0); }
    void SetDouble(int32_t code, double value) { fake->SetAnswer("GetParameterValueDouble", code, RealAnswer(value)); }
    void SetInt(int32_t code, int64_t value) { fake->SetAnswer("GetParameterValueInt", code, ValueAnswer(value)); }
    // One poll of the value; the offset poll comes every fourth.
    void Tick() { clock->Advance(CMultiMeter::kValuePeriodMs); }
    // Past the two settling ticks of a new signal.
    void Settle()
    {
        Tick();
        Tick();
    }
    static std::string Text(CMultiMeter& view, int id) { return view.GetDlgItemText(id); }

    // The drive-values model's position and velocity units (an encoder of
    // 4000 counts per position unit on the feedback).
    void UsePositionUnit(int positionUnit, int velocityUnit)
    {
        qvx_drive::DriveModel& model = *qvx_drive::GetDriveModel(app->GetDriveAdapter(), 0);
        qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceMotorFeedback, qvx_drive::kFeedbackEncoder, 0, model);
        auto* encoder = dynamic_cast<qvx_drive::Encoder*>(device.get());
        ASSERT_NE(encoder, nullptr);
        encoder->SetUnit(positionUnit);
        encoder->SetResolution(1000);
        model.GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
        auto& settings = model.GetControl().GetDriveConfiguration();
        settings.SetSource(qvx_drive::kSlotPositionFeedback,
                           qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        settings.SetSource(qvx_drive::kSlotVelocityFeedback,
                           qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        qvx_drive::WorkingUnitSettings& units = model.GetSoftware().GetWorkingUnits();
        units.ResetConversionTable(1);
        qvx_drive::UnitConversionTable& table = *units.GetConversionTable();
        table.SetCalibration(0, model.FindSourceCalibration(qvx_drive::kSlotPositionFeedback, 2));
        table.SetCalibration(1, model.FindSourceCalibration(qvx_drive::kSlotVelocityFeedback, 2));
        const UnitRegistry& registry = UnitRegistry::Instance();
        for (int side : {0, 1}) {
            table.SetUnit(side, 0, registry.GetUnit(positionUnit));
            table.SetUnit(side, 1, registry.GetUnit(velocityUnit));
        }
    }

    std::unique_ptr<TestApp> app;
    FakePellix* fake = nullptr;
};

TEST_F(MultiMeterViewTest, TheToolsCommandOpensTheMultimeterWithItsTitleDisplaysAndMenu)
{
    StartProgram();
    auto popups = std::make_shared<RecordingPopups>();
    SetPopupMenuService(popups);
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dynamic_cast<CPlaceholderView*>(app->FindOpenView("Multimeter")), nullptr);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Multimeter");
    EXPECT_EQ(view->GetTemplateID(), IDD_MULTIMETER);
    EXPECT_EQ(view->GetDlgItem(IDC_MULTIMETER_VALUE), &view->ValueDisplay());
    EXPECT_EQ(view->GetDlgItem(IDC_MULTIMETER_MINIMUM), &view->MinimumDisplay());
    EXPECT_EQ(view->GetDlgItem(IDC_MULTIMETER_MAXIMUM), &view->MaximumDisplay());
    EXPECT_EQ(view->ValueDisplay().GetDigitCount(), 6);
    EXPECT_EQ(view->ValueDisplay().GetDecimalCount(), 3);
    EXPECT_TRUE(view->IsTimerRunning(CMultiMeter::kValueTimer));
    EXPECT_TRUE(view->IsTimerRunning(CMultiMeter::kOffsetTimer));
    EXPECT_EQ(clock->Interval(view->GetSafeHwnd(), 220), 250u);
    EXPECT_EQ(clock->Interval(view->GetSafeHwnd(), 221), 1000u);
    // Automatic scaling at first: the scale radios and labels are off.
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_MULTIMETER_AUTO_SCALING), 1u);
    EXPECT_FALSE(view->GetDlgItem(2771)->IsWindowEnabled());
    EXPECT_FALSE(view->GetDlgItem(3003)->IsWindowEnabled());

    // "Change Signal" shows the category menu centred on the point 125
    // pixels right of the button's left edge, at its top.
    view->SendMessage(WM_COMMAND, IDC_MULTIMETER_CHANGE_SIGNAL, 0);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0], view->SignalMenu());
    CRect button;
    view->GetDlgItem(IDC_MULTIMETER_CHANGE_SIGNAL)->GetWindowRect(&button);
    const int halfWidth = view->SignalMenu()->GetQMenu()->sizeHint().width() / 2;
    EXPECT_GT(halfWidth, 0);
    EXPECT_EQ(popups->points[0], CPoint(button.left + 125 - halfWidth, button.top));
    // Its choice chooses the signal.
    popups->choice = kDcBus;
    view->SendMessage(WM_COMMAND, IDC_MULTIMETER_CHANGE_SIGNAL, 0);
    EXPECT_EQ(view->ChosenCode(), kDcBusCode);
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_NAME), "DC Bus Voltage");
    EXPECT_EQ(Text(*view, 3001), "MVolts");
    EXPECT_EQ(Text(*view, 3003), " Volts");
    EXPECT_EQ(Text(*view, 3005), "uVolts");
    // A command the catalog lacks chooses nothing.
    Choose(*view, 5000);
    EXPECT_EQ(view->ChosenCode(), kDcBusCode);
}

TEST_F(MultiMeterViewTest, AutomaticScalingOfAmpsChoosesTheDecadeAndNudgesAcrossIt)
{
    StartProgram();
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, kIqMeasured);
    Settle();
    struct Case {
        double value;
        double shown;
        const char* unit;
    };
    const Case cases[] = {{1234.5, 1.2345, "kAmps"},
                          {999.9997, 1000.0002 / 1000.0, "kAmps"},
                          {0.0, 0.0, " Amps"},
                          {0.25, 250.0, "mAmps"},
                          {2.5, 2.5, " Amps"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetDouble(kIqMeasuredCode, c.value);
        Tick();
        EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(c.shown));
        EXPECT_EQ(Text(*view, IDC_MULTIMETER_VALUE_UNIT), c.unit);
    }
    EXPECT_DOUBLE_EQ(view->Maximum(), 1234.5);
    EXPECT_EQ(view->MaximumDisplay().GetDisplayText(), Shown(1.2345));
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_MAXIMUM_UNIT), "kAmps");
    EXPECT_DOUBLE_EQ(view->Minimum(), 0.0);
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_MINIMUM_UNIT), " Amps");
    // A value too large for six digits shows dashes.
    SetDouble(kIqMeasuredCode, 5e12);
    Tick();
    EXPECT_TRUE(view->ValueDisplay().IsOverflow());
}

TEST_F(MultiMeterViewTest, PositionsAreConvertedAndAChosenScaleDividesThem)
{
    StartProgram();
    UsePositionUnit(kMillimetre, kMillimetrePerSecond);
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(translation->GetPositionUnitLabel(), "mm");

    // Automatic scaling off, then the milli scale by hand.
    view->CheckDlgButton(IDC_MULTIMETER_AUTO_SCALING, 0);
    view->SendMessage(WM_COMMAND, IDC_MULTIMETER_AUTO_SCALING, 0);
    EXPECT_TRUE(view->GetDlgItem(2772)->IsWindowEnabled());
    Choose(*view, kPositionMeasured);
    Settle();
    view->CheckRadioButton(2769, 2773, 2772);
    view->SendMessage(WM_COMMAND, 2772, 0);
    EXPECT_EQ(Text(*view, 3004), "um");
    SetInt(kPositionCode, 6000);
    Tick();
    const double millimetres = translation->ToDisplayPosition(6000.0);
    ASSERT_NE(millimetres, 6000.0) << "the encoder's calibration converts";
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(kv_scope::NudgeToDecade(millimetres) / 0.001));
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_VALUE_UNIT), "um");
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_MAXIMUM_UNIT), "um");
}

TEST_F(MultiMeterViewTest, APositionInCentimetresIsShownInMetres)
{
    StartProgram();
    UsePositionUnit(kCentimetre, kMillimetrePerSecond);
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    ASSERT_EQ(translation->GetPositionUnitLabel(), "cm");
    Choose(*view, kPositionMeasured);
    EXPECT_EQ(Text(*view, 3001), "Mm");
    EXPECT_EQ(Text(*view, 3002), "km");
    EXPECT_EQ(Text(*view, 3003), " m");
    EXPECT_EQ(Text(*view, 3004), "mm");
    Settle();
    SetInt(kPositionCode, 8000);
    Tick();
    const double metres = translation->ToDisplayPosition(8000.0) / 100.0;
    const kv_scope::AutoScaleResult scaled = kv_scope::AutoScale(metres, " m");
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(kv_scope::NudgeToDecade(metres) / scaled.divisor));
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_VALUE_UNIT), scaled.label);
    EXPECT_NE(scaled.label.find('m'), std::string::npos);
}

TEST_F(MultiMeterViewTest, AnalogInputsOneToFourAddTheirOffset)
{
    StartProgram();
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    SetDouble(0xC0002, 2.0);
    SetDouble(0x150004, 0.5);
    SetDouble(0xC0004, 3.0);
    SetDouble(0x150008, 0.25);  // nobody's offset

    Choose(*view, kAnalogInput3);
    fake->ClearCalls();
    // Past the settling and the next offset poll (every second; the value
    // tick of the same moment comes first).
    clock->Advance(1250);
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(2.5));
    // The offset is read again for the next poll once a second, the value
    // at every tick.
    const std::vector<std::string> reads = fake->CallTexts({"ReadParameterFromDrive"});
    EXPECT_EQ(std::count(reads.begin(), reads.end(), PellixCall("ReadParameterFromDrive", 0x150004)), 1);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), PellixCall("ReadParameterFromDrive", 0xC0002)), 5);
    EXPECT_EQ(reads.size(), 6u);

    Choose(*view, kAnalogInput5);
    clock->Advance(1250);
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(3.0));
}

TEST_F(MultiMeterViewTest, ANewSignalSettlesForTwoTicksAndThenStartsAFreshMinimumAndMaximum)
{
    StartProgram();
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, kIqMeasured);
    Settle();
    SetDouble(kIqMeasuredCode, 7.0);
    Tick();
    SetDouble(kIqMeasuredCode, 1.0);
    Tick();
    EXPECT_EQ(view->MaximumDisplay().GetDisplayText(), Shown(7.0));
    EXPECT_EQ(view->MinimumDisplay().GetDisplayText(), Shown(1.0));

    // The scale by hand, so that the settling's return to the unit scale
    // shows.
    view->CheckDlgButton(IDC_MULTIMETER_AUTO_SCALING, 0);
    view->SendMessage(WM_COMMAND, IDC_MULTIMETER_AUTO_SCALING, 0);
    view->CheckRadioButton(2769, 2773, 2770);
    view->SendMessage(WM_COMMAND, 2770, 0);
    EXPECT_EQ(CMultiMeter::Shared().chosenScale, 1);

    SetDouble(kDcBusCode, 4.0);
    Choose(*view, kDcBus);
    fake->ClearCalls();
    Tick();
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(1.0));
    EXPECT_EQ(CMultiMeter::Shared().chosenScale, 1);
    Tick();
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(1.0));
    EXPECT_EQ(view->MaximumDisplay().GetDisplayText(), Shown(7.0));
    EXPECT_EQ(CMultiMeter::Shared().chosenScale, 2);
    EXPECT_EQ(view->GetCheckedRadioButton(2769, 2773), 2771);
    // Each settling tick still reads the new signal for the next one.
    EXPECT_EQ(fake->CallTexts({"ReadParameterFromDrive"}),
              (std::vector<std::string>{PellixCall("ReadParameterFromDrive", kDcBusCode),
                                        PellixCall("ReadParameterFromDrive", kDcBusCode)}));
    Tick();
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(4.0));
    EXPECT_EQ(view->MaximumDisplay().GetDisplayText(), Shown(4.0));
    EXPECT_EQ(view->MinimumDisplay().GetDisplayText(), Shown(4.0));
    EXPECT_DOUBLE_EQ(view->Minimum(), 4.0);
    EXPECT_DOUBLE_EQ(view->Maximum(), 4.0);
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_VALUE_UNIT), " Volts");
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_MAXIMUM_UNIT), " Volts");
    EXPECT_EQ(Text(*view, IDC_MULTIMETER_MINIMUM_UNIT), " Volts");
}

TEST_F(MultiMeterViewTest, ResetUnderMinimumMakesTheNextValueTheMinimum)
{
    StartProgram();
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, kIqMeasured);
    Settle();
    for (double value : {3.0, 1.0, 2.0})
        SetDouble(kIqMeasuredCode, value), Tick();
    EXPECT_DOUBLE_EQ(view->Minimum(), 1.0);
    view->SendMessage(WM_COMMAND, IDC_MULTIMETER_RESET_MINIMUM, 0);
    SetDouble(kIqMeasuredCode, 2.5);
    Tick();
    EXPECT_DOUBLE_EQ(view->Minimum(), 2.5);
    EXPECT_EQ(view->MinimumDisplay().GetDisplayText(), Shown(2.5));
    EXPECT_DOUBLE_EQ(view->Maximum(), 3.0);
    // "Reset" under "Maximum" likewise.
    view->SendMessage(WM_COMMAND, IDC_MULTIMETER_RESET_MAXIMUM, 0);
    SetDouble(kIqMeasuredCode, 2.75);
    Tick();
    EXPECT_DOUBLE_EQ(view->Maximum(), 2.75);
    EXPECT_DOUBLE_EQ(view->Minimum(), 2.5);
}

TEST_F(MultiMeterViewTest, ATickWithoutConnectionStopsBothTimersUntilTheNextRefresh)
{
    StartProgram();
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, kIqMeasured);
    Settle();
    const HWND hwnd = view->GetSafeHwnd();
    fake->SetResult("GetConnectionStatus", 0);
    Tick();
    EXPECT_FALSE(view->IsTimerRunning(CMultiMeter::kValueTimer));
    EXPECT_FALSE(view->IsTimerRunning(CMultiMeter::kOffsetTimer));
    EXPECT_FALSE(clock->IsRunning(hwnd, 220));
    EXPECT_FALSE(clock->IsRunning(hwnd, 221));

    // The drive comes back: nothing restarts them but a refresh.
    fake->SetResult("GetConnectionStatus", 1);
    fake->ClearCalls();
    Tick();
    Tick();
    EXPECT_FALSE(clock->IsRunning(hwnd, 220));
    EXPECT_EQ(fake->CountCalls("ReadParameterFromDrive"), 0u);
    view->GetDocument()->UpdateAllViews(nullptr);
    EXPECT_TRUE(clock->IsRunning(hwnd, 220));
    EXPECT_TRUE(clock->IsRunning(hwnd, 221));
    // A refresh with a drive whose status is not exactly 1 starts nothing.
    fake->SetResult("GetConnectionStatus", 2);
    view->GetDocument()->UpdateAllViews(nullptr);
    EXPECT_FALSE(clock->IsRunning(hwnd, 220));
}

TEST_F(MultiMeterViewTest, AFailingServerCallInATickIsReportedOnceAndTheTimersKeepRunning)
{
    StartProgram();
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, kIqMeasured);
    Settle();
    SetDouble(kIqMeasuredCode, 1.5);
    Tick();
    fake->Fail("GetParameterValueDouble", E_FAIL);
    for (int i = 0; i < 6; ++i)
        Tick();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Multimeter"), std::string::npos);
    EXPECT_TRUE(clock->IsRunning(view->GetSafeHwnd(), 220));
    EXPECT_TRUE(clock->IsRunning(view->GetSafeHwnd(), 221));
    // The display keeps the last good value; the next good tick shows the new.
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(1.5));
    fake->SetAnswer("GetParameterValueDouble", FakePellix::Answer{});
    SetDouble(kIqMeasuredCode, 2.5);
    Tick();
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(2.5));
    // A new run of failures is reported again.
    fake->Fail("GetParameterValueDouble", E_FAIL);
    Tick();
    Tick();
    EXPECT_EQ(faults.size(), 2u);
    faults.clear();
}

TEST_F(MultiMeterViewTest, ASecondViewOpensWithTheScaleAndSignalOfTheFirst)
{
    StartProgram();
    CMultiMeter* first = Open();
    ASSERT_NE(first, nullptr);
    Choose(*first, kDcBus);
    first->CheckDlgButton(IDC_MULTIMETER_AUTO_SCALING, 0);
    first->SendMessage(WM_COMMAND, IDC_MULTIMETER_AUTO_SCALING, 0);
    first->CheckRadioButton(2769, 2773, 2772);
    first->SendMessage(WM_COMMAND, 2772, 0);
    first->GetDocument()->OnCloseDocument();
    PumpEvents();
    ASSERT_EQ(app->FindOpenView("Multimeter"), nullptr);

    CMultiMeter* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->IsDlgButtonChecked(IDC_MULTIMETER_AUTO_SCALING), 0u);
    EXPECT_EQ(second->GetCheckedRadioButton(2769, 2773), 2772);
    EXPECT_TRUE(second->GetDlgItem(2772)->IsWindowEnabled());
    EXPECT_EQ(second->ChosenCode(), kDcBusCode);
    EXPECT_EQ(second->GetScaleLabel(), "mVolts");
    EXPECT_EQ(Text(*second, IDC_MULTIMETER_MINIMUM_UNIT), "mVolts");
    SetDouble(kDcBusCode, 0.75);
    Tick();
    EXPECT_EQ(second->ValueDisplay().GetDisplayText(), Shown(750.0));
}

TEST_F(MultiMeterViewTest, TheProjectCommandsFromTheMultimeterReachTheDocumentsHandlers)
{
    StartProgram();
    auto files = std::make_shared<ScriptedFileDialog>();
    SetFileDialogService(files);
    CMultiMeter* view = Open();
    ASSERT_NE(view, nullptr);
    // Open Project: the application's open dialog.
    view->SendMessage(WM_COMMAND, 57601, 0);
    EXPECT_EQ(app->openProjectDialogs, 1);
    // Save Project As: the save dialog (which the script cancels), through
    // the frame's route to the view as well.
    view->SendMessage(WM_COMMAND, 57604, 0);
    ASSERT_EQ(files->FileRequests().size(), 1u);
    EXPECT_FALSE(files->FileRequests()[0].open);
    view->GetParentFrame()->SendMessage(WM_COMMAND, 57604, 0);
    EXPECT_EQ(files->FileRequests().size(), 2u);
    // Save Project of a project without a file name asks for one too.
    view->SendMessage(WM_COMMAND, 57603, 0);
    EXPECT_EQ(files->FileRequests().size(), 3u);
    EXPECT_EQ(fake->CountCalls("SaveProject"), 0u);
    SetFileDialogService(std::make_shared<ScriptedFileDialog>());
}

}  // namespace
}  // namespace shell_test
