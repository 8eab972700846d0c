// The limit, stop, voltage, thermistor and power-up pages offscreen in a main
// frame, on the real drive models and editors over the fake server, their
// controls found by id: what each page shows again after an edit, the
// balloons of its notices and refusals, the shunt pane's bus-voltage
// question, and the power-up page's phase-detect rule and failed apply.

#include <gtest/gtest.h>

#include <QTest>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/config/ConfTemperatureView.h"
#include "app/config/ConfThermistorView.h"
#include "app/config/DriveConfCurrentLimitsView.h"
#include "app/config/DriveConfPositionLimitsView.h"
#include "app/config/DriveConfShuntPane.h"
#include "app/config/DriveConfStartUpView.h"
#include "app/config/DriveConfStopView.h"
#include "app/config/DriveConfVelocityLimitsView.h"
#include "app/config/DriveConfVoltageLimitsView.h"
#include "app/editors/PositionLimitsEditor.h"
#include "app/editors/ShuntEditor.h"
#include "app/editors/TemperatureLimitsEditor.h"
#include "app/editors/ThermistorEditor.h"
#include "app/editors/VelocityLimitsEditor.h"
#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/framework/editing/FieldGlue.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/CreateDevice.h"
#include "app/model/CurrentIndicationSettings.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/Feedback.h"
#include "app/model/MotorSettings.h"
#include "app/model/PositionIndicationSettings.h"
#include "app/model/PowerBoard.h"
#include "app/model/ShuntRecord.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/TemperatureIndicationSettings.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/VoltageIndicationSettings.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"

namespace config_test {
namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// The page's view ids as the program's templates have them.
constexpr UINT kPositionId = 632;
constexpr UINT kStopId = 635;
constexpr UINT kVelocityId = 631;
constexpr UINT kVoltageId = 629;
constexpr UINT kThermistorId = 634;
constexpr UINT kStartUpId = 636;
constexpr UINT kCurrentId = 630;
constexpr UINT kTemperatureId = 633;
// Every template registered in SetUp needs a string under its own view id, so a new page needs an
// entry here as well as one in the table of views.
constexpr StringEntry kStrings[] = {{kPositionId, "\nPosition"},     {kStopId, "\nStop"},
                                    {kVelocityId, "\nVelocity"},     {kVoltageId, "\nVoltage"},
                                    {kThermistorId, "\nThermistor"}, {kStartUpId, "\nPower-up"},
                                    {kCurrentId, "\nCurrent"},       {kTemperatureId, "\nTemperature"}};

// The application as the pages see it: the adapter's services with the
// option code and the documents' updates recorded.
class PageServices : public test_services::AdapterServices {
public:
    int GetOptionCode() override { return optionCode; }
    // The view passed as the hint is recorded, so a test can tell which page asked for the update
    // and how often.
    void UpdateAllDocuments(CView* hint) override { updatedBy.push_back(hint); }
    // Counted rather than flagged, so a test can also show that a failed apply did not reach it.
    void SetProjectModified() override { ++projectModified; }
    int optionCode = 0;
    std::vector<CView*> updatedBy;
    int projectModified = 0;
};

class LimitViewsTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // The server and adapter are lent by the rig, so this has to follow Start. HoldSetValues
        // comes before any page opens, so that a value written by a page is also what it reads
        // back.
        pageServices.pellix = services.pellix;
        pageServices.adapter = services.adapter;
        HoldSetValues();
        // The previous services and translation are kept for TearDown. The installed ones are part
        // of this test object and must not stay behind in the globals.
        m_previousServices = SetEditingServices(&pageServices);
        m_previousTranslation = SetUserUnitsTranslation(&translation);
        CResourceTable::Instance().AddStrings(kStrings);
        const std::pair<UINT, const CRuntimeClass*> views[] = {
            {kPositionId, RUNTIME_CLASS(CDriveConfPositionLimitsView)},
            {kStopId, RUNTIME_CLASS(CDriveConfStopView)},
            {kVelocityId, RUNTIME_CLASS(CDriveConfVelocityLimitsView)},
            {kVoltageId, RUNTIME_CLASS(CDriveConfVoltageLimitsView)},
            {kThermistorId, RUNTIME_CLASS(CConfThermistorView)},
            {kStartUpId, RUNTIME_CLASS(CDriveConfStartUpView)},
            {kCurrentId, RUNTIME_CLASS(CDriveConfCurrentLimitsView)},
            {kTemperatureId, RUNTIME_CLASS(CConfTemperatureView)},
        };
        // All eight templates are registered for each test, though a test opens only the pages it
        // needs.
        for (const auto& [id, view] : views)
            app->AddDocTemplate(new CMultiDocTemplate(id, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame), view));
    }
    void TearDown() override
    {
        // The order mirrors SetUp: windows first, while their services still stand, then the
        // globals, then the borrowed adapter and server, and the rig last.
        FrameTest::TearDown();
        SetUserUnitsTranslation(m_previousTranslation);
        SetEditingServices(m_previousServices);
        pageServices.adapter = nullptr;
        pageServices.pellix.Release();
        Stop();
    }

    qvx_drive::TransferManager& Manager() { return *pageServices.GetTransferManager(); }
    // Makes sure the manager has a transfer for each class. Tests call it before they change the
    // models, so their own values are the ones a page opens on.
    void Ensure(std::initializer_list<int> classes)
    {
        for (int cls : classes)
            Manager().EnsureTransfer(cls);
    }
    // The fake's parameter image: a value set is what the drive answers for
    // it afterwards.
    void HoldSetValues()
    {
        // Each kind is paired with its own getter: a value set as a Double is answered by
        // GetParameterValueDouble, and the Int getter for the same code keeps its earlier answer.
        // The getter's name is captured by value because the handler outlives this loop.
        for (const char* kind : {"Int", "Double", "Float", "LongLong"}) {
            const std::string get = std::string("GetParameterValue") + kind;
            fake->OnCall(std::string("SetParameterValue") + kind, [this, get](const FakePellix::Call& call) {
                const auto [code, value] = CodeAndValue(call);
                FakePellix::Answer answer;
                // Both halves of the answer are filled, as getters may read either one. The
                // integer half drops the fraction: a set value of 2.7 is held as 2 and 2.7.
                answer.value = static_cast<int64_t>(value);
                answer.real = value;
                fake->SetAnswer(get, code, answer);
            });
        }
    }
    static std::pair<long long, double> CodeAndValue(const FakePellix::Call& call)
    {
        // Reads the first two arguments from the recorded text. The code has to be written in
        // decimal, since stoll stops at the first character that is no digit: "(3932169, 0)" gives
        // 0x3C0009 and 0. A call without a second number would make stod throw, so callers pick
        // out the method before they parse.
        const std::size_t open = call.text.find('(');
        const std::size_t comma = call.text.find(',');
        return {std::stoll(call.text.substr(open + 1)), std::stod(call.text.substr(comma + 1))};
    }
    // The values set for a code, in order.
    std::vector<double> SetValues(int code) const
    {
        std::vector<double> values;
        for (const FakePellix::Call& call : fake->Calls()) {
            // rfind with position 0 tests for a prefix, so the Int, Double, Float and LongLong
            // setters all count. The method is tested first, so other calls are not parsed.
            if (call.method.rfind("SetParameterValue", 0) == 0 && CodeAndValue(call).first == code)
                values.push_back(CodeAndValue(call).second);
        }
        return values;
    }
    int BlockWrites(int block) const
    {
        int count = 0;
        for (const FakePellix::Call& call : fake->Calls()) {
            // The block number is bits 16 to 23 of the code: 0x240000 shifted right by 16 and
            // masked with 0xFF is 0x24. The code is made unsigned first, so the shift brings in no
            // sign bits.
            if (call.method == "WriteParameterToDrive" &&
                ((static_cast<unsigned long long>(CodeAndValue(call).first) >> 16) & 0xFF) ==
                    static_cast<unsigned>(block))
                ++count;
        }
        return count;
    }

    template <class View>
    View* OpenView(UINT id)
    {
        // The messages are handled once before the view is returned, so work posted while opening
        // is done. The result is null when the document does not open or its view has another
        // class.
        CDocument* doc = Open(id);
        auto* view = doc != nullptr ? dynamic_cast<View*>(doc->GetFirstView()) : nullptr;
        Pump();
        return view;
    }
    template <class Condition>
    static bool Until(Condition condition)
    {
        // Waits about a second at most, 200 rounds of 5 ms, and leaves as soon as the condition
        // holds. The condition runs again for the result, so it should only look and change
        // nothing.
        for (int i = 0; i < 200 && !condition(); ++i) {
            Pump();
            QTest::qWait(5);
        }
        return condition();
    }
    // Types the text into the edit and moves the focus to `next`.
    static void Type(CWnd* view, int editId, const std::string& text, int nextId)
    {
        CWnd* edit = view->GetDlgItem(editId);
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        // The pages take over a typed value when the edit loses the focus, so the edit must really
        // have it first. Otherwise moving on would commit nothing and the test would check the old
        // value.
        ASSERT_TRUE(Until([&] { return CWnd::GetFocus() == edit; }));
        edit->SetWindowText(text);
        // The control named by nextId has to be another one than the edit and able to take the
        // focus, because this step is what commits the text.
        view->GetDlgItem(nextId)->SetFocus();
        Pump();
    }
    static void Click(CWnd* view, int id, bool on)
    {
        auto* button = view->GetDlgItemAs<CButton>(id);
        ASSERT_NE(button, nullptr);
        // SetCheck changes the box silently, so the click is sent to the page afterwards, when the
        // handler can already read the new state.
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    static void Select(CWnd* view, int comboId, const std::string& text)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text;
        // As with the buttons, the selection is set first and the notification sent by hand. An
        // unknown text stops the helper above and leaves the combo as it was.
        combo->SetCurSel(index);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    static std::string Selected(CWnd* view, int comboId)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        // No combo and no selection both give an empty text, so a comparison with a real entry
        // fails instead of crashing.
        const int index = combo != nullptr ? combo->GetCurSel() : -1;
        return index >= 0 ? combo->GetLBText(index) : std::string();
    }
    static std::string Text(CWnd* view, int id) { return view->GetDlgItem(id)->GetWindowText(); }
    // The user ticks an input of a set-up pane's list.
    static void Tick(CWnd& pane, CCheckListBox& list, int item)
    {
        // The item is made current and checked before the notification goes out, as it would be
        // after a user's click. The message goes to the pane, which owns the list, and not to the
        // page around it.
        list.SetCurSel(item);
        list.SetCheck(item, 1);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CLBN_CHKCHANGE),
                         reinterpret_cast<LPARAM>(list.m_hWnd));
    }
    // The pane covers the placeholder, which is hidden.
    static void ExpectPaneOn(CWnd* view, CWnd* pane, int placeholderId)
    {
        ASSERT_NE(pane, nullptr);
        CWnd* place = view->GetDlgItem(placeholderId);
        CRect paneRect;
        CRect placeRect;
        pane->GetWindowRect(&paneRect);
        place->GetWindowRect(&placeRect);
        // Only the corners are compared: the pane must start where the placeholder does but may
        // differ from it in size.
        EXPECT_EQ(paneRect.TopLeft(), placeRect.TopLeft());
        EXPECT_FALSE(place->IsWindowVisible());
        EXPECT_TRUE(pane->IsWindowVisible());
    }
    static bool Enabled(CWnd* view, int id) { return view->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The apply that failed told the user once: the page's title and, where
    // the server gave one, its reason.
    void ExpectOneApplyFailure(std::size_t boxesBefore, const std::string& title, const std::string& reason)
    {
        // The count is compared with the one the caller took just before its apply, so one box too
        // many fails as surely as none.
        ASSERT_EQ(boxes->ShownBoxes().size(), boxesBefore + 1) << "a failed apply is told once";
        const std::string& text = boxes->ShownBoxes().back().text;
        EXPECT_NE(text.find("\"" + title + "\" could not be written to the drive."), std::string::npos) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        // The whole type is compared here, buttons and icon together.
        EXPECT_EQ(boxes->ShownBoxes().back().type, UINT(MB_OK | MB_ICONERROR));
    }
    // The field as the page shows it.
    static std::string Shown(QVXDataEditor& editor, int field, int digits, const char* format)
    {
        // The expected text is made from the editor's value, so a page that still shows an old or
        // a typed text does not match. The digits and format must be those the page uses for the
        // field.
        double value = 0;
        EXPECT_TRUE(editor.GetDouble(field, value));
        return field_glue::FormatFieldDouble(value, digits, format);
    }

    PageServices pageServices;

private:
    IEditingServices* m_previousServices = nullptr;
    CUserUnitsTranslation* m_previousTranslation = nullptr;
};

// ---- position and stop limits ----

TEST_F(LimitViewsTest, PositionLimitsShowALeftFieldAgainAndTheDisableBoxClearsTheEnable)
{
    // The drive's limits: enabled, targets at +-1000 counts.
    const std::pair<int, int> values[] = {{0x3C0009, 3}, {0x3C0007, 1000}, {0x3C0008, -1000}};
    for (const auto& [code, value] : values) {
        FakePellix::Answer answer;
        answer.value = value;
        fake->SetAnswer("GetParameterValueInt", code, answer);
    }
    // The answers above must stand before the transfers are ensured. The assert below shows that
    // the edited model was filled from them.
    Ensure({30, 50});
    ASSERT_TRUE(Model(1).GetMonitoring().GetPositionIndication().GetPositionLimitsEnabled());
    auto* view = OpenView<CDriveConfPositionLimitsView>(kPositionId);
    ASSERT_NE(view, nullptr);
    QVXDataEditor& editor = *view->GetEditor();
    // The box means the opposite of the model's flag: limits enabled, box unchecked.
    EXPECT_EQ(view->GetDlgItemAs<CButton>(IDC_POS_DISABLE)->GetCheck(), BST_UNCHECKED);

    // A value typed with blanks and zeros is shown as the field again.
    Type(view, IDC_POS_MIN_TARGET, "  -0012.500 ", IDC_POS_MAX_TARGET);
    // The expectation comes from the field and not from the typed text, so the leading zeros have
    // to be gone too. The check for blanks follows because the format pads to twelve places and
    // the page must trim that.
    EXPECT_EQ(Text(view, IDC_POS_MIN_TARGET), Shown(editor, PositionLimitsEditor::kMinTarget, 8, "%12.8g"));
    EXPECT_EQ(Text(view, IDC_POS_MIN_TARGET).find(' '), std::string::npos);
    // A refused one puts the field's value back, with its reason.
    const std::string before = Text(view, IDC_POS_MIN_TARGET);
    Type(view, IDC_POS_MIN_TARGET, "1e9", IDC_POS_MAX_TARGET);
    // The refused number must not stay in the edit, where it would look accepted.
    EXPECT_EQ(Text(view, IDC_POS_MIN_TARGET), before);
    EXPECT_EQ(view->GetDlgItem(IDC_POS_MIN_TARGET)->GetBalloonTip().title, "Input Error");

    Click(view, IDC_POS_DISABLE, true);
    // The click changes the edited model at once, while the drive hears of it only with the apply
    // below.
    EXPECT_FALSE(Model(1).GetMonitoring().GetPositionIndication().GetPositionLimitsEnabled());
    EXPECT_TRUE(view->IsModified());
    view->ValidateAndApply();
    // The enable started at 3, and the whole list of sets is compared: a single write of 0, with
    // no earlier one left by the clicks and edits before the apply.
    EXPECT_EQ(SetValues(0x3C0009), std::vector<double>{0});
    EXPECT_FALSE(view->IsModified());
}

TEST_F(LimitViewsTest, StopLimitsShowTheirDecelerationsWithUnits)
{
    auto* view = OpenView<CDriveConfStopView>(kStopId);
    ASSERT_NE(view, nullptr);
    std::string units;
    // The field is asked for by its parameter code, the same one used for the value below.
    view->GetEditor()->GetFieldUnits(0x440002, units);
    EXPECT_EQ(Text(view, IDC_STOP_POSITION_MODE_UNIT), units);
    // Two empty texts would also be equal, so the unit must be shown to exist.
    EXPECT_FALSE(units.empty());
    EXPECT_EQ(Text(view, IDC_STOP_POSITION_MODE), Shown(*view->GetEditor(), 0x440002, 6, "%6.6g"));
}

TEST(FieldFormat, WholeNumbersShowInPlainDigitsAndFractionsAsTheFormatGives)
{
    // The digits and the format are passed separately, as each page has its own pair. No page or
    // fixture is needed here, because the formatter works on its arguments alone.
    struct Case {
        double value;
        int digits;
        const char* format;
        const char* shown;
    };
    // For 1234567 the format "%6.6g" alone would round to six digits and use an exponent, so the
    // whole number is expected in full. 773333.3 has seven digits and fits the eight allowed. The
    // exponents are expected without padding: 1.5e-7, not 1.5e-07.
    const Case cases[] = {
        {2e7, 6, "%6.6g", "20000000"},        // the stop limits' deceleration
        {-5e7, 8, "%4.4g", "-50000000"},      // more digits than the format's precision
        {1234567.0, 6, "%6.6g", "1234567"},   // the whole number, not "1.23457e+6"
        {773333.3, 8, "%12.8g", "773333.3"},  // within the precision: as before
        {1.5e-7, 6, "%6.6g", "1.5e-7"},       // a fraction keeps its exponent
        {2.5e20, 6, "%6.6g", "2.5e+20"},      // beyond fifteen places: the exponent stays
        {0.0, 6, "%6.6g", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field_glue::FormatFieldDouble(c.value, c.digits, c.format), c.shown) << c.value;
}

// ---- velocity limits ----

class VelocityViewTest : public LimitViewsTest {
protected:
    void SetUp() override
    {
        LimitViewsTest::SetUp();
        // The transfers come before the speeds, so the values set here and in Store are the ones a
        // page opens on.
        Ensure({46, 26});
        for (int model : {0, 1})
            Model(model).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(20000);
        // Far above the 4000 and 5000 the tests use, so the motor's own maximum does not get in
        // the way of the over-speed rule.
        Model(0).GetPowerStage().GetMotor().SetMaximumSpeed(1e6);
    }
    void Store(double overSpeed, double limit)
    {
        // Both models get the same values, so a page opens without a difference to the drive. The
        // negative limit is stored with its sign: a limit of 3000 becomes 3000 and -3000.
        for (int model : {0, 1}) {
            qvx_drive::VelocityIndicationSettings& limits = Model(model).GetMonitoring().GetVelocityIndication();
            limits.SetMotorOverSpeedLimit(overSpeed);
            limits.SetPositiveVelocityLimit(limit);
            limits.SetNegativeVelocityLimit(-limit);
        }
    }
};

TEST_F(VelocityViewTest, LeavingTheOverSpeedShowsTheDirectionalLimitsAgain)
{
    // Half of 4000 is 2000, below both limits of 3000, so leaving the edit has to lower the two of
    // them.
    Store(4000, 3000);
    auto* view = OpenView<CDriveConfVelocityLimitsView>(kVelocityId);
    ASSERT_NE(view, nullptr);
    QVXDataEditor& editor = *view->GetEditor();
    const std::string oldLimit = Text(view, IDC_VEL_POSITIVE);
    // Half of the present over speed, in the units shown.
    double shown = 0;
    ASSERT_TRUE(editor.GetDouble(VelocityLimitsEditor::kMotorOverSpeed, shown));
    // Halving the value the editor gives keeps the test independent of the speed unit on show.
    // Eight digits keep the typed text within what the page itself displays.
    const std::string half = field_glue::FormatFieldDouble(shown / 2, 8, "%12.8g");
    Type(view, IDC_VEL_OVER_SPEED, half, IDC_VEL_ZERO_WINDOW);
    EXPECT_NE(Text(view, IDC_VEL_POSITIVE), oldLimit);
    EXPECT_EQ(Text(view, IDC_VEL_POSITIVE), Text(view, IDC_VEL_OVER_SPEED));
    // The negative limit reads the same as the over speed, so the page shows it as a size without
    // a minus sign, though the model stores it as a negative number.
    EXPECT_EQ(Text(view, IDC_VEL_NEGATIVE), Text(view, IDC_VEL_OVER_SPEED));
    const auto& balloon = view->GetDlgItem(IDC_VEL_OVER_SPEED)->GetBalloonTip();
    EXPECT_EQ(balloon.title, "Data Modified");
    EXPECT_EQ(balloon.text, "Directional Limit(s) were lowered to comply\nwith Motor Over Speed.");
    std::string units;
    editor.GetFieldUnits(VelocityLimitsEditor::kMotorOverSpeed, units);
    // Relies on the six unit labels having consecutive ids, starting at IDC_VEL_FIRST_UNIT.
    for (int id = IDC_VEL_FIRST_UNIT; id < IDC_VEL_FIRST_UNIT + 6; ++id)
        EXPECT_EQ(Text(view, id), units);
    EXPECT_FALSE(CResourceTable::Instance().FindImage(IDB_LIMIT_ARROW).isNull());
}

TEST_F(VelocityViewTest, OpeningBeyondTheOverSpeedShowsTheNoticeAtTheLimitItNames)
{
    // In each case one limit lies beyond the over speed of 4000 and the other well inside it, so
    // the notice must appear at the right one of the two edits.
    struct Case {
        double positive;
        double negative;
        int control;
        const char* notice;
    };
    const Case cases[] = {
        {5000, -1000, IDC_VEL_POSITIVE, "Positive Limit was reduced to Motor Over Speed"},
        {1000, -5000, IDC_VEL_NEGATIVE, "Negative Limit was reduced to Motor Over Speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // Sets both models back to 4000 and 1000, then only the edited model goes beyond. That
        // difference is what closing must drop again.
        Store(4000, 1000);
        Model(1).GetMonitoring().GetVelocityIndication().SetPositiveVelocityLimit(c.positive);
        Model(1).GetMonitoring().GetVelocityIndication().SetNegativeVelocityLimit(c.negative);
        auto* view = OpenView<CDriveConfVelocityLimitsView>(kVelocityId);
        ASSERT_NE(view, nullptr);
        // The balloon may come up after the view has opened, so the test waits for it before
        // reading its text.
        ASSERT_TRUE(Until([&] { return view->GetDlgItem(c.control)->GetBalloonTip().visible; }));
        EXPECT_EQ(view->GetDlgItem(c.control)->GetBalloonTip().title, "Data Modified");
        EXPECT_EQ(view->GetDlgItem(c.control)->GetBalloonTip().text, c.notice);
        // Closing without applying drops the adjustment.
        FrameOf(view->GetDocument())->SendMessage(WM_CLOSE, 0, 0);
        Pump();
        // In the first case the edited limit was stored as 5000 and reduced on opening. The 1000
        // expected here is the drive's own value, so neither of those two has survived.
        EXPECT_EQ(Model(1).GetMonitoring().GetVelocityIndication().GetPositiveVelocityLimit(), 1000);
    }
}

// ---- voltage limits and the shunt pane ----

class VoltageViewTest : public LimitViewsTest {
protected:
    void SetUp() override
    {
        LimitViewsTest::SetUp();
        Ensure({49, 33});
        for (int model : {0, 1}) {
            // The values are nested: the board's 20 and 400 enclose the limits 40, 300 and 380.
            // The page therefore opens without an order error, and each test breaks only the rule
            // it is about.
            qvx_drive::PowerBoard& board = Model(model).GetPowerStage().GetPowerBoard();
            board.SetBusOverVoltage(400);
            board.SetBusUnderVoltage(20);
            qvx_drive::VoltageIndicationSettings& limits = Model(model).GetMonitoring().GetVoltageIndication();
            limits.SetUnderVoltageLimit(40);
            limits.SetNominalBusVoltage(300);
            limits.SetOverVoltageLimit(380);
        }
    }
    void Shunts(int configuration)
    {
        for (int model : {0, 1}) {
            qvx_drive::PowerBoard& board = Model(model).GetPowerStage().GetPowerBoard();
            // The configuration is set before the records are looked up, and a record that is not
            // there is passed over. With 2 the tests expect the internal group disabled; with 3
            // the internal shunt can be in use.
            board.SetShuntConfiguration(configuration);
            board.SetShuntMaximumContinuousCurrent(100);
            if (qvx_drive::ShuntRecord* internal = board.GetShuntRecord(1)) {
                internal->SetValue(0, 50);
                internal->SetValue(2, 30);
            }
            if (qvx_drive::ShuntRecord* external = board.GetShuntRecord(2))
                external->SetValue(1, 40);
        }
    }
    void Connected(double busVoltage)
    {
        // The threshold question compares with the present bus voltage, so the fake has to report
        // a connection as well as the voltage. The voltage goes into the real half, which the
        // Double getter needs.
        fake->SetResult("GetConnectionStatus", 1);
        FakePellix::Answer answer;
        answer.real = busVoltage;
        fake->SetAnswer("GetParameterValueDouble", 0x70000, answer);
    }
};

TEST_F(VoltageViewTest, OrderErrorsShowAtTheVoltageTheyName)
{
    auto* view = OpenView<CDriveConfVoltageLimitsView>(kVoltageId);
    ASSERT_NE(view, nullptr);
    // Shunts is not called here, so the board has no shunt and the page opens without a pane.
    EXPECT_EQ(view->GetShuntPane(), nullptr);
    EXPECT_EQ(Text(view, IDC_VOLT_BOARD_MIN), "20");
    EXPECT_EQ(Text(view, IDC_VOLT_BOARD_MAX), "400");
    struct Case {
        const char* under;
        const char* nominal;
        const char* over;
        int control;
        const char* text;
    };
    // In the first case the nominal 48 is below the under voltage of 60. In the second the nominal
    // 100 passes against 95, but the over voltage of 90 is below 95. All six numbers lie within
    // the board's 20 to 400, so only their order can be refused.
    const Case cases[] = {
        {"60", "48", "90", IDC_VOLT_NOMINAL, "Nominal Bus Voltage must be greater or equal to Under Voltage Limit."},
        {"95", "100", "90", IDC_VOLT_OVER, "Over Voltage Limit must be greater than Under Voltage Limit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The three values are out of order while they are being typed, and each must still be
        // taken: the order is judged at the apply, not on leaving a field.
        Type(view, IDC_VOLT_UNDER, c.under, IDC_VOLT_NOMINAL);
        Type(view, IDC_VOLT_NOMINAL, c.nominal, IDC_VOLT_OVER);
        Type(view, IDC_VOLT_OVER, c.over, IDC_VOLT_UNDER);
        // Cleared after the typing, so the block counts below cover the apply alone.
        fake->ClearCalls();
        view->ValidateAndApply();
        const auto& balloon = view->GetDlgItem(c.control)->GetBalloonTip();
        EXPECT_EQ(balloon.title, "Range Error");
        EXPECT_EQ(balloon.text, c.text);
        EXPECT_EQ(BlockWrites(0x1A) + BlockWrites(0x24), 0) << "nothing reaches the drive";
        EXPECT_TRUE(view->IsModified());
    }
}

TEST_F(VoltageViewTest, WithoutAnInternalShuntItsGroupIsDisabled)
{
    Shunts(2);
    auto* view = OpenView<CDriveConfVoltageLimitsView>(kVoltageId);
    ASSERT_NE(view, nullptr);
    CDriveConfShuntPane* pane = view->GetShuntPane();
    ASSERT_NE(pane, nullptr);
    // Every control of the group is checked, so the error names the id that was left enabled.
    for (int id : kShuntInternalGroup)
        EXPECT_FALSE(Enabled(pane, id)) << id;
    EXPECT_FALSE(Enabled(pane, IDC_SH_USE_INTERNAL));
    EXPECT_TRUE(Enabled(pane, IDC_SH_USE_EXTERNAL));
    EXPECT_TRUE(Enabled(pane, IDC_SH_EXTERNAL_RESISTANCE));
    EXPECT_FALSE(view->GetDlgItem(IDC_VOLT_SHUNT_PLACE)->IsWindowVisible());
}

TEST_F(VoltageViewTest, AThresholdBelowTheBusVoltageIsAskedAboutOnlyWithAShuntInUse)
{
    Shunts(3);
    for (int model : {0, 1})
        Model(model).GetMonitoring().GetVoltageIndication().SetShuntEnableThreshold(300);
    Connected(325);
    struct Case {
        bool internal;
        int answer;  // 0: no question
        bool applied;
    };
    // With the threshold at 300 and the bus at 325 the question is due while a shunt is in use: No
    // stops the apply and Yes lets it go on. Without a shunt in use the same voltages raise no
    // question.
    const Case cases[] = {{true, IDNO, false}, {true, IDYES, true}, {false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.internal) + " " + std::to_string(c.answer));
        // Bit value 1 puts the internal shunt to use and 0 uses none; the check box below confirms
        // that the page reads it so.
        for (int model : {0, 1})
            Model(model).GetMonitoring().GetVoltageIndication().SetShuntBits(c.internal ? 1 : 0);
        auto* view = OpenView<CDriveConfVoltageLimitsView>(kVoltageId);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetShuntPane(), nullptr);
        EXPECT_EQ(view->GetShuntPane()->GetDlgItemAs<CButton>(IDC_SH_USE_INTERNAL)->GetCheck(),
                  c.internal ? BST_CHECKED : BST_UNCHECKED);
        // The nominal voltage is changed only to give the page something to apply. It has no part
        // in the threshold question.
        Type(view, IDC_VOLT_NOMINAL, "310", IDC_VOLT_UNDER);
        ASSERT_TRUE(view->IsModified());
        // The answer is queued before the apply, because the box comes up and is answered inside
        // that call.
        const std::size_t before = boxes->ShownBoxes().size();
        if (c.answer != 0)
            boxes->Answer(c.answer);
        fake->ClearCalls();
        view->ValidateAndApply();
        if (c.answer != 0) {
            ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
            EXPECT_EQ(boxes->ShownBoxes().back().caption, "Shunt Configuration");
            EXPECT_EQ(boxes->ShownBoxes().back().text,
                      "The Threshold Voltage is below the present bus voltage (325 V).\n\n Do you wish to continue?");
        } else {
            EXPECT_EQ(boxes->ShownBoxes().size(), before);
        }
        EXPECT_EQ(view->IsModified(), !c.applied);
        // After No the code must not have been set even once, so the question has to precede the
        // first set. An accepted apply sets it exactly once.
        EXPECT_EQ(SetValues(0x240000).size(), c.applied ? 1u : 0u);
        FrameOf(view->GetDocument())->SendMessage(WM_CLOSE, 0, 0);
        Pump();
        // An applied case leaves 310 in the models. Unless 300 is put back, typing 310 in the next
        // case would change nothing and its IsModified assert would fail.
        for (int model : {0, 1})
            Model(model).GetMonitoring().GetVoltageIndication().SetNominalBusVoltage(300);
    }
}

// ---- thermistor ----

TEST_F(LimitViewsTest, ChangingTheSensorTypeReevaluatesTheEnablesAndTheActiveWhenChoice)
{
    Ensure({41, 42, 13});
    for (int model : {0, 1})
        qvx_drive::test::GiveEverySignal(Model(model).GetControlBoard().GetBoard());
    auto* view = OpenView<CConfThermistorView>(kThermistorId);
    ASSERT_NE(view, nullptr);
    QVXDataEditor& editor = *view->GetEditor();
    QVXDataEditor::EnumEntries types;
    ASSERT_TRUE(editor.GetEnumEntries(ThermistorEditor::kSensorType, types));
    // With fewer than two types no change of type would take place and the loop would prove
    // nothing.
    ASSERT_GE(types.size(), 2u);
    for (const auto& type : types) {
        SCOPED_TRACE(type.text);
        Select(view, IDC_TH_SENSOR_TYPE, type.text);
        int value = -1;
        ASSERT_TRUE(editor.GetEnum(ThermistorEditor::kSensorType, value));
        EXPECT_EQ(value, type.value);
        // The expected states come from the editor, which holds the rule. What is tested is that
        // the page asks again after each change and does not keep the enables of the type before.
        EXPECT_EQ(Enabled(view, IDC_TH_ACTIVE_LEVEL), editor.IsFieldEnabled(ThermistorEditor::kActiveLevel));
        EXPECT_EQ(Enabled(view, IDC_TH_INACTIVE_LEVEL), editor.IsFieldEnabled(ThermistorEditor::kInactiveLevel));
        EXPECT_EQ(Enabled(view, IDC_TH_ACTIVE_WHEN), editor.IsFieldEnabled(ThermistorEditor::kActiveWhen));
        std::string when;
        editor.GetEnumText(ThermistorEditor::kActiveWhen, when);
        // The choice may follow the type as well, so the combo's text is compared with the field's
        // and not with a fixed one.
        EXPECT_EQ(Selected(view, IDC_TH_ACTIVE_WHEN), when);
    }
}

// ---- power-up ----

class StartUpViewTest : public LimitViewsTest {
protected:
    void SetUp() override
    {
        LimitViewsTest::SetUp();
        Ensure({9, 11, 13, 39, 30, 18});
    }
    qvx_drive::StartupOptionsSettings& Options(int model) { return Model(model).GetControl().GetStartupOptions(); }
    void OptionCode(int code)
    {
        // The code is held in two places, the firmware settings of both models and the services.
        // They are set together so that they agree whichever one the page reads.
        for (int model : {0, 1})
            Model(model).GetControlBoard().GetFirmware().SetModeWord(code);
        pageServices.optionCode = code;
    }
    // A motor encoder serving the motor feedback source in the shared devices.
    void MotorFeedbackDevice()
    {
        qvx_drive::DriveModel& model = Model(0);
        qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
        std::unique_ptr<qvx_drive::Device> device =
            qvx_drive::CreateDevice(qvx_drive::kDeviceMotorFeedback, qvx_drive::kFeedbackEncoder, 0, model);
        // The unique_ptr still owns the device and deletes it when this helper returns, so nothing
        // may hold on to the pointer passed here. The tests look the device up again through the
        // model before they rely on it.
        model.GetPowerStage().SetMotorFeedback(dynamic_cast<qvx_drive::Feedback*>(device.get()));
    }
};

TEST_F(StartUpViewTest, ADriveThatCannotPhaseDetectResetsAStoredImmediatelyAndMarksThePagePending)
{
    OptionCode(5);
    MotorFeedbackDevice();
    // The feedback device is shown to be there, so the option code 5 must be what rules phase
    // detect out.
    ASSERT_NE(Model(0).GetPowerStage().GetDevices().FindDeviceForSource(
                  qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0), 2),
              nullptr);
    // Stored only in the edited model, as a setting loaded from elsewhere would be. The reset to
    // none must then count as a pending change, though the user has touched nothing.
    Options(1).SetPhaseDetect(qvx_drive::StartupOptionsSettings::kPhaseDetectImmediately);
    auto* view = OpenView<CDriveConfStartUpView>(kStartUpId);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsPhaseDetectOffered());
    for (int id : {IDC_SU_NO_PHASE_DETECT, IDC_SU_PHASE_DETECT_NOW, IDC_SU_PHASE_DETECT_FIRST_ENABLE})
        EXPECT_FALSE(Enabled(view, id)) << id;
    EXPECT_EQ(Options(1).GetPhaseDetect(), qvx_drive::StartupOptionsSettings::kPhaseDetectNone);
    EXPECT_EQ(view->GetDlgItemAs<CButton>(IDC_SU_NO_PHASE_DETECT)->GetCheck(), BST_CHECKED);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(StartUpViewTest, PhaseDetectIsOfferedByOptionCodeAndMotorFeedback)
{
    struct Case {
        int option;
        bool device;
        int motorType;
        bool offered;
    };
    // The two rows with option 0 and motor type 0 differ only in the device: phase detect is
    // offered without it and refused with it. Options 1 and 7 offer it with a device, while 3 and
    // 5 do not offer it here.
    const Case cases[] = {
        {1, true, 0, true},    {7, true, 4, true},  {0, false, 0, true},
        {3, false, 12, false}, {0, true, 0, false}, {5, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + " " + std::to_string(c.device) + " " + std::to_string(c.motorType));
        OptionCode(c.option);
        if (c.device)
            MotorFeedbackDevice();
        else
            Model(0).GetPowerStage().SetMotorFeedback(nullptr);
        // Confirms the precondition in both directions, since a device left over from the row
        // before would spoil a row that wants none.
        ASSERT_EQ(Model(0).GetPowerStage().GetDevices().FindDeviceForSource(
                      qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0), 2) != nullptr,
                  c.device);
        Model(0).GetControl().GetCurrentLoop().SetMotorType(c.motorType);
        auto* view = OpenView<CDriveConfStartUpView>(kStartUpId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->IsPhaseDetectOffered(), c.offered);
        EXPECT_EQ(Enabled(view, IDC_SU_PHASE_DETECT_NOW), c.offered);
        // Each row changes the models under a page that reads them on opening, so the old page is
        // closed before the next row.
        FrameOf(view->GetDocument())->SendMessage(WM_CLOSE, 0, 0);
        Pump();
    }
}

TEST_F(StartUpViewTest, AnApplySucceedsOnlyWhenTheWriteReachesTheDrive)
{
    OptionCode(1);
    auto* view = OpenView<CDriveConfStartUpView>(kStartUpId);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(Enabled(view, IDC_SU_CONFIGURATION_1)) << "no second configuration";

    // The drive refuses the block write.
    FakePellix::Answer refused;
    refused.result = 0;
    fake->SetAnswer("WriteParameterToDrive", refused);
    Click(view, IDC_SU_SET_POSITION, true);
    // The click reaches the edited model at once; the refused write below must not take it back.
    EXPECT_TRUE(Options(1).GetSetPosition());
    ASSERT_TRUE(view->IsModified());
    std::size_t before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_TRUE(view->IsModified());
    ExpectOneApplyFailure(before, "Power-up", "The server did not send the write: the drive is not connected.");
    // Neither the project nor the other documents may hear of a change the drive did not take.
    EXPECT_EQ(pageServices.projectModified, 0);
    EXPECT_TRUE(pageServices.updatedBy.empty());

    FakePellix::Answer accepted;
    accepted.result = 1;
    // Replaces the refusal. The first click is still pending, so this apply carries both changes.
    fake->SetAnswer("WriteParameterToDrive", accepted);
    Click(view, IDC_SU_MOTION_ENABLE, true);
    before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_EQ(boxes->ShownBoxes().size(), before) << "a write that succeeds is not told";
    EXPECT_FALSE(view->IsModified());
    // One update with this page as the hint: the failed attempt before has added none.
    EXPECT_EQ(pageServices.updatedBy, std::vector<CView*>{view});
    // Only a lower bound, since the exact number of notices is not part of the rule.
    EXPECT_GE(pageServices.projectModified, 1);

    // The write is sent, but the drive never answers it: the apply waits for
    // the answer, names the page and says so, and the page stays pending.
    FakePellix::Answer unanswered;
    unanswered.result = 0;
    // The write itself is still accepted here; only the confirmation stays out. This is a
    // different failure from the refused write at the start.
    fake->SetAnswer("MessageVerifiedSentStatus", unanswered);
    Click(view, IDC_SU_MOTION_ENABLE, false);
    ASSERT_TRUE(view->IsModified());
    before = boxes->ShownBoxes().size();
    fake->ClearCalls();
    view->ValidateAndApply();
    EXPECT_TRUE(view->LastApplyFailed());
    EXPECT_TRUE(view->IsModified());
    // The expected reason stops before the time, so the length of the wait can change without
    // touching this test.
    ExpectOneApplyFailure(before, "Power-up", "The drive did not answer (no answer within");
}

// ---- current limits and temperature ----

// A shared source slot's edited value differs from the drive's: an input
// chosen on the page but not applied yet.
void ChooseInput(qvx_drive::DriveModel& edited, int slot)
{
    // Changes only the model it is given. Called for the edited model alone it leaves a source to
    // apply; the temperature tests call it for both models and so start without a difference.
    edited.GetControl().GetDriveConfiguration().SetSource(slot,
                                                          qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0));
}

class CurrentViewTest : public LimitViewsTest {
protected:
    void SetUp() override
    {
        LimitViewsTest::SetUp();
        Ensure({10, 13, 26, 33});
        for (int model : {0, 1}) {
            // The limits 8 and 5 lie below the motor's 10 and 6, which lie below the board's 20
            // and 15. A page thus opens with nothing to adjust unless a test raises a limit first.
            qvx_drive::PowerBoard& board = Model(model).GetPowerStage().GetPowerBoard();
            board.SetRatedPeakCurrent(20);
            board.SetRatedContinuousCurrent(15);
            qvx_drive::MotorSettings& motor = Model(model).GetPowerStage().GetMotor();
            motor.SetMaximumCurrent(10);
            motor.SetContinuousCurrent(6);
            qvx_drive::CurrentIndicationSettings& limits = Model(model).GetMonitoring().GetCurrentIndication();
            limits.SetPeakCurrentLimit(8);
            limits.SetContinuousCurrentLimit(5);
            limits.SetPeakHoldTime(2);
            limits.SetTransitionTime(1);
        }
    }
};

TEST_F(CurrentViewTest, OpeningOnAMotorThatLowersTheLimitsShowsTheNoticeAtThePeakCurrent)
{
    // 14 is within the board's 20 but above the motor's 10, so the page must lower it to 10 on
    // opening. Only the edited model is changed.
    Model(1).GetMonitoring().GetCurrentIndication().SetPeakCurrentLimit(14);
    auto* view = OpenView<CDriveConfCurrentLimitsView>(kCurrentId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Until([&] { return view->GetDlgItem(IDC_CUR_PEAK)->GetBalloonTip().visible; }));
    EXPECT_EQ(view->GetDlgItem(IDC_CUR_PEAK)->GetBalloonTip().title, "Data Modified");
    EXPECT_EQ(view->GetDlgItem(IDC_CUR_PEAK)->GetBalloonTip().text,
              "Current limits were adjusted for motor parameters");
    EXPECT_EQ(Text(view, IDC_CUR_PEAK), "10");
    // The maxima shown beside the fields are the board's ratings, not the lower ones of the motor
    // that the limits were fitted to.
    EXPECT_EQ(Text(view, IDC_CUR_PEAK_MAX), "20");
    EXPECT_EQ(Text(view, IDC_CUR_CONTINUOUS_MAX), "15");
    EXPECT_EQ(Text(view, IDC_CUR_CONTINUOUS_UNIT), "Adc");
    EXPECT_FALSE(Enabled(view, IDC_CUR_CHARGE_BASED)) << "no charge-based limiting on this board";
    EXPECT_TRUE(view->IsModified()) << "the fitted limits are a change to apply";

    // A refused peak current keeps the model and says why.
    Type(view, IDC_CUR_PEAK, "10.5", IDC_CUR_PEAK_TIME);
    // 10.5 is just above the motor's 10, so the refusal names the motor and not the board, which
    // would allow it.
    EXPECT_EQ(view->GetDlgItem(IDC_CUR_PEAK)->GetBalloonTip().title, "Input Error");
    EXPECT_EQ(view->GetDlgItem(IDC_CUR_PEAK)->GetBalloonTip().text,
              "Peak Current must be less than motor's Rated Current (10.00 A).");
    EXPECT_EQ(Text(view, IDC_CUR_PEAK), "10");
    EXPECT_DOUBLE_EQ(Model(1).GetMonitoring().GetCurrentIndication().GetPeakCurrentLimit(), 10);
}

TEST_F(CurrentViewTest, TheAlgorithmLabelsTheContinuousCurrent)
{
    // The board setting has to be in place before the page opens, since the test above shows the
    // box disabled without it.
    for (int model : {0, 1})
        Model(model).GetPowerStage().GetPowerBoard().SetRcfcSetting(1);
    auto* view = OpenView<CDriveConfCurrentLimitsView>(kCurrentId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Enabled(view, IDC_CUR_CHARGE_BASED));
    Click(view, IDC_CUR_CHARGE_BASED, true);
    // The choice goes to the edited model, and the unit changes with it from the "Adc" seen above
    // to "Arms".
    EXPECT_EQ(Model(1).GetMonitoring().GetCurrentIndication().GetCurrentLimitingControl(), 1);
    EXPECT_EQ(Text(view, IDC_CUR_CONTINUOUS_UNIT), "Arms");
    EXPECT_TRUE(view->IsModified());
}

TEST_F(CurrentViewTest, AFailedSourceWriteLeavesThePagePendingAndClosingDropsTheSource)
{
    auto* view = OpenView<CDriveConfCurrentLimitsView>(kCurrentId);
    ASSERT_NE(view, nullptr);
    // The source is changed behind the page's back, so the page is not pending yet. The peak
    // current typed next, 9 and thus below the motor's 10, marks it as modified.
    ChooseInput(Model(1), qvx_drive::kSlotCurrentLimitInput);
    Type(view, IDC_CUR_PEAK, "9", IDC_CUR_PEAK_TIME);
    ASSERT_TRUE(view->IsModified());
    FakePellix::Answer failing;
    // An error result and not a zero answer: its system text, "Unspecified error", is the reason
    // the message box must pass on.
    failing.hr = E_FAIL;
    fake->SetAnswer("SetParameterValueInt", 0x2F000E, failing);
    const std::size_t before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_TRUE(view->IsModified());
    ExpectOneApplyFailure(before, "Current Limits", "Unspecified error");

    // Applied once the drive takes it.
    fake->RestoreDefaults();
    // RestoreDefaults takes back the failing answer and the handlers of HoldSetValues along with
    // it, so these are installed again before the next apply.
    HoldSetValues();
    view->ValidateAndApply();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());

    // A source chosen and not applied is gone once the page closes.
    const qvx_drive::ControlSource drive =
        *Model(0).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotCurrentLimitInput);
    // Only the edited model gets this source, and no apply follows. The drive's source was copied
    // above, so the last check compares with a value that later changes cannot reach.
    Model(1).GetControl().GetDriveConfiguration().SetSource(
        qvx_drive::kSlotCurrentLimitInput, qvx_drive::ControlSource(qvx_drive::kSourceInterfaceInput, 2));
    FrameOf(view->GetDocument())->SendMessage(WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(
        Model(1).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotCurrentLimitInput)->Equals(drive));
}

class TemperatureViewTest : public LimitViewsTest {
protected:
    void SetUp() override
    {
        LimitViewsTest::SetUp();
        Ensure({13, 41, 50});
        fake->SetResult("GetNumberOfAnalogInputs", 2);
        for (int model : {0, 1}) {
            qvx_drive::test::GiveEverySignal(Model(model).GetControlBoard().GetBoard());
            // The input is set in both models, since without one the temperatures are read-only
            // and nothing could be typed.
            ChooseInput(Model(model), qvx_drive::kSlotMotorTemperatureInput);
            Model(model).GetPowerStage().GetMotor().SetMaximumTemperature(150);
            qvx_drive::TemperatureIndicationSettings& limits = Model(model).GetMonitoring().GetTemperatureIndication();
            limits.SetExternalDisableLevel(100);
            limits.SetExternalEnableLevel(90);
        }
    }
};

TEST_F(TemperatureViewTest, AnActiveTemperatureBelowTheInactiveOneLowersItAndShowsItAtOnce)
{
    auto* view = OpenView<CConfTemperatureView>(kTemperatureId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Enabled(view, IDC_TL_ACTIVE));
    ASSERT_TRUE(Enabled(view, IDC_TL_INACTIVE));
    QVXDataEditor& editor = *view->GetEditor();
    const std::string inactiveBefore = Text(view, IDC_TL_INACTIVE);
    const std::string resetBefore = Text(view, IDC_TL_INACTIVE_MAX);
    double active = 0;
    ASSERT_TRUE(editor.GetDouble(TemperatureLimitsEditor::kActive, active));
    // Two degrees below the inactive temperature, in the units shown.
    double inactive = 0;
    ASSERT_TRUE(editor.GetDouble(TemperatureLimitsEditor::kInactive, inactive));
    // The focus moves to the inactive temperature, which is the very field the page has to
    // rewrite, so having the focus must not keep it from being refreshed.
    Type(view, IDC_TL_ACTIVE, field_glue::FormatFieldDouble(inactive - 2, 4, "%.1f"), IDC_TL_INACTIVE);
    const auto& balloon = view->GetDlgItem(IDC_TL_ACTIVE)->GetBalloonTip();
    EXPECT_EQ(balloon.title, "Data Modified");
    EXPECT_EQ(balloon.text, "Inactive Temperature was adjusted.");
    EXPECT_NE(Text(view, IDC_TL_INACTIVE), inactiveBefore);
    EXPECT_EQ(Text(view, IDC_TL_INACTIVE), Shown(editor, TemperatureLimitsEditor::kInactive, 4, "%.1f"));
    // The bound shown beside the inactive temperature depends on the active one, so it has to
    // change in the same step.
    EXPECT_NE(Text(view, IDC_TL_INACTIVE_MAX), resetBefore);
    EXPECT_EQ(Text(view, IDC_TL_INACTIVE_MAX), Shown(editor, TemperatureLimitsEditor::kMaxReset, 4, "%.1f"));
    EXPECT_TRUE(view->IsModified());
}

TEST_F(TemperatureViewTest, WithoutAnInputTheTemperaturesAreReadOnly)
{
    // Cleared in both models, so that the missing input is no difference to the drive and the page
    // must open unmodified.
    for (int model : {0, 1})
        Model(model).GetControl().GetDriveConfiguration().SetSource(
            qvx_drive::kSlotMotorTemperatureInput, qvx_drive::ControlSource(qvx_drive::kSourceNone, 0));
    auto* view = OpenView<CConfTemperatureView>(kTemperatureId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Selected(view, IDC_TL_SOURCE), "None");
    EXPECT_FALSE(Enabled(view, IDC_TL_ACTIVE));
    EXPECT_FALSE(Enabled(view, IDC_TL_INACTIVE));
    EXPECT_EQ(view->GetInputSlot().GetPane(), nullptr);
    EXPECT_FALSE(view->IsModified());
}

TEST_F(TemperatureViewTest, AnInputChosenOnThePaneIsAppliedOnlyWhenTheDriveTakesItAndNoneMakesTheTemperaturesReadOnly)
{
    for (int model : {0, 1})
        Model(model).GetControl().GetDriveConfiguration().SetSource(
            qvx_drive::kSlotMotorTemperatureInput, qvx_drive::ControlSource(qvx_drive::kSourceNone, 0));
    auto* view = OpenView<CConfTemperatureView>(kTemperatureId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetInputSlot().GetPane(), nullptr);
    EXPECT_FALSE(Enabled(view, IDC_TL_ACTIVE));

    Select(view, IDC_TL_SOURCE, "Analog Input");
    auto* pane = dynamic_cast<CCSAnalogInputDialog*>(view->GetInputSlot().GetPane());
    ASSERT_NE(pane, nullptr);
    ExpectPaneOn(view, pane, IDC_TL_INPUT_PLACE);
    // The embedded pane can serve several slots; the target tells it that this page's slot is
    // meant. The current limits page expects 5 in the same place.
    EXPECT_EQ(pane->GetSourceTarget(), 6);
    ASSERT_GT(pane->InputList().GetCount(), 0);
    Tick(*pane, pane->InputList(), 0);
    // Reads the source anew at each call and returns a copy, so the checks before and after an
    // apply do not share one object.
    const auto source = [&](int model) {
        return *Model(model).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotMotorTemperatureInput);
    };
    ASSERT_EQ(source(1).GetKind(), qvx_drive::kSourceAnalogInput);
    // The enables follow the tick through a request from the pane, which may be handled later, so
    // the test waits for it.
    ASSERT_TRUE(Until([&] { return Enabled(view, IDC_TL_ACTIVE); })) << "the pane asked for the enables";
    EXPECT_TRUE(view->IsModified());

    // The drive refuses the input: the page stays pending and says so.
    FakePellix::Answer failing;
    failing.hr = E_FAIL;
    fake->SetAnswer("SetParameterValueInt", 0x2F0001, failing);
    const std::size_t before = boxes->ShownBoxes().size();
    view->ValidateAndApply();
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_TRUE(view->IsModified());
    ExpectOneApplyFailure(before, "Temperature Limits", "Unspecified error");
    // Model 0 must change only when the drive has taken the input, so after the failure it still
    // has none while model 1 keeps the choice.
    EXPECT_EQ(source(0).GetKind(), qvx_drive::kSourceNone) << "the drive keeps its input";
    fake->RestoreDefaults();
    // RestoreDefaults also drops the number of analog inputs given in SetUp, so it is set again
    // along with the held values.
    fake->SetResult("GetNumberOfAnalogInputs", 2);
    HoldSetValues();
    view->ValidateAndApply();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(source(0).GetKind(), qvx_drive::kSourceAnalogInput);

    // "None": no pane, no input, the temperatures read-only.
    Select(view, IDC_TL_SOURCE, "None");
    EXPECT_EQ(view->GetInputSlot().GetPane(), nullptr);
    // With no pane to cover it the placeholder comes back, the reverse of what ExpectPaneOn
    // checks.
    EXPECT_TRUE(view->GetDlgItem(IDC_TL_INPUT_PLACE)->IsWindowVisible());
    EXPECT_EQ(source(1).GetKind(), qvx_drive::kSourceNone);
    EXPECT_FALSE(Enabled(view, IDC_TL_ACTIVE));
    EXPECT_FALSE(Enabled(view, IDC_TL_INACTIVE));
    EXPECT_TRUE(view->IsModified());
}

TEST_F(CurrentViewTest, SwitchingTheScalingSourceEmbedsTheOtherPaneAndClosingKeepsTheDrivesSource)
{
    fake->SetResult("GetNumberOfAnalogInputs", 2);
    for (int model : {0, 1})
        qvx_drive::test::GiveEverySignal(Model(model).GetControlBoard().GetBoard());
    auto* view = OpenView<CDriveConfCurrentLimitsView>(kCurrentId);
    ASSERT_NE(view, nullptr);
    // A copy taken before anything is chosen. The end of the test compares with it, so both panes'
    // choices must be gone by then.
    const qvx_drive::ControlSource drive =
        *Model(0).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotCurrentLimitInput);
    Select(view, IDC_CUR_SOURCE, "Analog Input");
    auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view->GetInputSlot().GetPane());
    ASSERT_NE(analog, nullptr);
    ExpectPaneOn(view, analog, IDC_CUR_INPUT_PLACE);
    EXPECT_EQ(analog->GetSourceTarget(), 5);
    Tick(*analog, analog->InputList(), 0);
    EXPECT_EQ(Model(1).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotCurrentLimitInput)->GetKind(),
              qvx_drive::kSourceAnalogInput);

    Select(view, IDC_CUR_SOURCE, "Interface Input");
    auto* interfaceInput = dynamic_cast<CCSInterfaceInputDialog*>(view->GetInputSlot().GetPane());
    ASSERT_NE(interfaceInput, nullptr);
    ExpectPaneOn(view, interfaceInput, IDC_CUR_INPUT_PLACE);
    // The first pane has to be removed and not just hidden, or it would still be among the
    // children.
    EXPECT_EQ(view->ChildPanes().size(), 1u);
    // Switching away must withdraw the ticked analog input, although nothing has been chosen on
    // the new pane yet.
    EXPECT_NE(Model(1).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotCurrentLimitInput)->GetKind(),
              qvx_drive::kSourceAnalogInput)
        << "the analog input left behind no source";
    EXPECT_EQ(Selected(view, IDC_CUR_SOURCE), "Interface Input");
    EXPECT_TRUE(view->IsModified());

    // Nothing was applied, so closing has to bring the edited model back to the drive's source
    // whatever the panes have set.
    FrameOf(view->GetDocument())->SendMessage(WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(
        Model(1).GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotCurrentLimitInput)->Equals(drive));
}

}  // namespace
}  // namespace config_test
