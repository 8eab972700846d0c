// The AutoComm page offscreen in a main frame over the recording fake
// server: a motor that is not brushless closes it; the present values by
// option code; the judgement of a run's record shown in the AutoComm column
// with its one collected message; the type combo's "Trapezoidal"; and the
// start, whose drive is restored after a failure, a cancel or a lost
// drive, that runs the wiring check for option code 2 and shows a whole
// run's results.

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LoopViewFixture.h"
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/AutoCommServices.h"
#include "app/motor/MotorServices.h"
#include "app/resources/AutoCommTravelResources.h"
#include "app/resources/AutoCommViewResources.h"
#include "app/resources/WiringCheckResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

namespace {

using namespace kv_resources;
using qvx_motor::AutoCommutationData;

// The parameter codes below key both sides of the fake server: SetInt, SetFloat and SetText store
// an answer under a code before a page opens, and PellixCall builds the call text that Position
// looks for afterwards. A code that differs from the one the page asks for would leave the page
// without its prepared value.
constexpr UINT kViewId = 337;
constexpr int kMotorType = 0x30010;
constexpr int kCommutationType = 0x2D0004;
constexpr int kPoles = 0x1E000F;
constexpr int kFeedbackDevice = 0x2D0003;
constexpr int kHallPhasing = 0x1E000D;
constexpr int kIndices = 0x2D0049;
constexpr int kSyncMode = 0x3002C;
constexpr int kCountsPerCycle = 0x30014;
constexpr int kEncoderDirection = 0x30012;
constexpr int kHallsDeviation = 0x240021;
constexpr int kSingleTurnBits = 0x420014;
constexpr int kPhaseDetectRequest = 0x130002;
constexpr int kRatedPeak = 0x19000B;
constexpr int kCurrentCommand = 0x340003;
constexpr int kFeedbackStatus = 0x0D0002;

// The flag is independent of AutoCommMotor::optionCode, although both describe the same drive. A
// test that changes the option code has to set the two to agree, as the case tables here do.
class AutoCommEditing : public loops_test::LoopServices {
public:
    bool HasOptionCode2Or3() override { return optionCode2Or3; }
    bool optionCode2Or3 = false;
};

// Answers the page's questions about the motor with fixed values; the drive counts as enabled
// throughout. The test steers it through optionCode and clock, and reads captions to see how often
// the page had the caption bar redrawn.
class AutoCommMotor : public IMotorServices {
public:
    int GetOptionCode() override { return optionCode; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return true; }
    void StoreToDrive() override {}
    void UpdateAllDocuments(CView*) override {}
    void SetMotorViewOpen(bool) override {}
    qvx_drive::IDriveClock* GetDriveClock() override { return clock; }
    void UpdateCaptionBar() override { ++captions; }

    int optionCode = 0;
    int captions = 0;
    // Null until SetUp points it at the clock inside the editing fake, so both services share one
    // clock.
    qvx_drive::IDriveClock* clock = nullptr;
};

// No motion engine and no active events, so neither can stand in the way of a start in these
// tests.
class AutoCommApp : public IAutoCommServices {
public:
    bool IsMotionEngineOn() override { return false; }
    std::vector<int> GetActiveEvents() override { return {}; }
};

// A run's record as the analysis leaves it: 120-degree halls, 4000 counts
// per electrical cycle, an index every mechanical turn of an 8-pole motor.
AutoCommutationData GoodRecord()
{
    // Fields not set below keep their defaults, among them checkFlags and checkFlags2, from which
    // the judgement cases clear single bits.
    AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
    const std::int32_t sequence[6] = {1, 5, 4, 6, 2, 3};
    for (int i = 0; i < 6; ++i) {
        record.hallSequence[i] = sequence[i];
        // The angle is indexed by the hall state and not by its place in the sequence: state 1
        // gets 0 degrees, 5 gets 60, 4 gets 120, 6 gets 180, 2 gets 240 and 3 gets 300.
        record.hallStateAngle[sequence[i]] = 60.0 * i;
    }
    // One bit per hall state seen: 0x7E sets bits 1 to 6, the six states of the sequence, and
    // leaves 0 and 7 clear. Mask, sequence and angles have to be changed together.
    record.hallStateMask = 0x7E;
    record.encoderPolarity = 1;
    record.countsPerCycle = 4000;
    record.positiveHallEdgeSync = 100;
    record.negativeHallEdgeSync = 200;
    record.positiveIndexSync = 300;
    record.negativeIndexSync = 400;
    // Eight poles are four electrical cycles per mechanical turn, so the index period is 4 x 4000
    // = 16000 counts. It has to agree with countsPerCycle and with the pole count that SetUp gives
    // the motor.
    record.indexPeriod = 16000.0;
    return record;
}

// Puts the three service fakes in place of the installed ones and describes one consistent motor
// that GoodRecord matches. Tests then change single answers before they open the page, because the
// page reads its present values while it opens.
class AutoCommViewTest : public loops_test::LoopViewRig {
protected:
    void SetUp() override
    {
        // The base goes first because pellix and adapter, handed to the editing fake next, are
        // inherited from it.
        LoopViewRig::SetUp();
        editing.pellix = pellix;
        editing.adapter = adapter.get();
        m_previousEditing = SetEditingServices(&editing);
        motor.clock = &editing.clock;
        m_previousMotor = SetMotorServices(&motor);
        m_previousApp = SetAutoCommServices(&autoComm);
        AddView(kViewId, "AutoComm", RUNTIME_CLASS(CAutoCommDataConfirmationView));
        // A rotary brushless motor with 8 poles, an encoder and 120-degree
        // halls, synchronised by its index.
        SetInt(kMotorType, 2);
        SetInt(kCommutationType, 2);
        SetFloat(kPoles, 8.0f);
        SetInt(kFeedbackDevice, 3);
        SetText(kHallPhasing, u"120");
        SetInt(kIndices, 1);
        SetInt(kSyncMode, 3);
        SetInt(kCountsPerCycle, 4000);
        SetInt(kEncoderDirection, 1);
        SetFloat(kHallsDeviation, 5.0f);
        SetDouble(0x30008, 2.0);
        SetInt(kRatedPeak, 10);
        // The server starts with a default record, so opening a page brings no run results with
        // it. Tests that need results write them into the page's Record() or supply them through
        // the run step.
        GiveRecord(qvx_motor::AutoCommutationViewDefaults());
    }
    void TearDown() override
    {
        // The driver set by RecordDialogs captures the fixture, so it has to be dropped before the
        // fixture goes away.
        CDialog::SetModalDriver({});
        // Some tests leave their page open. The frame is taken down while the three fakes are
        // still installed, so a page that calls a service on its way out still reaches them; the
        // earlier services come back after that, in reverse order of installation.
        FrameTest::TearDown();
        SetAutoCommServices(m_previousApp);
        SetMotorServices(m_previousMotor);
        SetEditingServices(m_previousEditing);
        LoopViewRig::TearDown();
    }
    // The fake keeps a separate answer for each server call and code, so a float has to be stored
    // under the float call; the same code stored through SetInt would not serve it.
    void SetFloat(int code, float value)
    {
        FakePellix::Answer answer;
        answer.real = value;
        fake->SetAnswer("GetParameterValueFloat", code, answer);
    }
    void SetText(int code, const std::u16string& text)
    {
        FakePellix::Answer answer;
        answer.text = text;
        fake->SetAnswer("GetParameterString", code, answer);
    }
    // The record travels as raw bytes, as the server call returns it. The answer is stored without
    // a parameter code, so it holds until the next GiveRecord.
    void GiveRecord(const AutoCommutationData& record)
    {
        FakePellix::Answer answer;
        const qvx_motor::AutoCommutationBytes bytes = qvx_motor::ToBytes(record);
        answer.bytes.assign(bytes.begin(), bytes.end());
        fake->SetAnswer("GetAutoCommutationData", answer);
    }
    CAutoCommDataConfirmationView* OpenPage() { return OpenView<CAutoCommDataConfirmationView>(kViewId); }
    static bool Ticked(CWnd* view, int id) { return view->IsDlgButtonChecked(id) == BST_CHECKED; }
    // A control that does not exist reads as disabled, so a false result also covers an id the
    // page does not have.
    static bool Enabled(CWnd* view, int id)
    {
        CWnd* control = view->GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }
    static bool Shown(CWnd* view, int id)
    {
        CWnd* control = view->GetDlgItem(id);
        // isHidden tells whether the widget itself was hidden. isVisible would also be false when
        // a parent is not on screen, which would make the answer depend on the offscreen frame.
        return control != nullptr && control->GetWidget() != nullptr && !control->GetWidget()->isHidden();
    }
    static std::string Selected(CWnd* view, int id)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(id);
        const int at = combo != nullptr ? combo->GetCurSel() : -1;
        // With no entry selected GetCurSel returns a negative value and the result is an empty
        // string; the case with rejected halls expects exactly that for the phasing.
        return at >= 0 ? combo->GetLBText(at) : std::string();
    }
    static std::vector<std::string> Items(CWnd* view, int id)
    {
        std::vector<std::string> items;
        auto* combo = view->GetDlgItemAs<CComboBox>(id);
        // The null test sits in the loop condition, so a missing combo yields an empty list
        // instead of a crash.
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
            items.push_back(combo->GetLBText(i));
        return items;
    }
    // The texts of the boxes shown since `from`.
    std::vector<std::string> BoxesFrom(std::size_t from) const
    {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < boxes->ShownBoxes().size(); ++i)
            texts.push_back(boxes->ShownBoxes()[i].text);
        return texts;
    }
    // The position of the first recorded call with this text, or -1.
    long Position(const std::string& text, long after = -1) const
    {
        const std::vector<std::string> calls = fake->CallTexts();
        for (long i = after + 1; i < static_cast<long>(calls.size()); ++i) {
            if (calls[static_cast<std::size_t>(i)] == text)
                return i;
        }
        return -1;
    }

    // The services are installed by address, so these members must stay in place until TearDown
    // has put the previous ones back.
    AutoCommEditing editing;
    AutoCommMotor motor;
    AutoCommApp autoComm;

private:
    IEditingServices* m_previousEditing = nullptr;
    IMotorServices* m_previousMotor = nullptr;
    IAutoCommServices* m_previousApp = nullptr;
};

TEST_F(AutoCommViewTest, AMotorThatIsNotBrushlessIsToldAndThePageCloses)
{
    // The other tests open the page with types 0, 1, 2 and 10; these two values have to be turned
    // away.
    for (int type : {3, 6}) {
        SCOPED_TRACE(type);
        SetInt(kMotorType, type);
        const std::size_t before = boxes->ShownBoxes().size();
        // The close is posted: the page is there until the messages run.
        CDocument* doc = Open(kViewId);
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CAutoCommDataConfirmationView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        // QPointer turns null when the widget is destroyed, so the test can ask about the page
        // after the pump without touching the view, which may be gone by then.
        QPointer<QWidget> page = view->GetWidget();
        ASSERT_EQ(BoxesFrom(before), std::vector<std::string>{"Auto Comm only works with Brushless Motors!"});
        // The type holds button and icon bits together; the mask leaves the icon alone to be
        // compared.
        EXPECT_EQ(boxes->ShownBoxes().back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
        Pump();
        EXPECT_TRUE(page.isNull());
    }
}

TEST_F(AutoCommViewTest, ThePresentValuesFollowTheOptionCodeAndTheMotorData)
{
    struct Case {
        const char* name;
        int optionCode;
        bool optionCode2Or3;
        int feedbackDevice;
        const char16_t* phasing;
        const char* encoderLabel;
        bool hallsShown;
        bool commutationShown;
        const char* resolution;
        const char* presentPhasing;
        bool encoderTicked;
        bool indexTicked;
    };
    // With 8 poles and 4000 counts per cycle the resolver row expects 16000, which is 4000 x 4
    // pole pairs. The sine encoder row gives 8 x 0.5 x 4000 / 256 = 62.5, shown as 63, so the
    // result is rounded to a whole number and not cut off.
    const Case cases[] = {
        {"incremental encoder", 0, false, 3, u"120", "Motor Encoder:", true, true, "4000", "120", true, true},
        {"a phasing no entry starts with", 0, false, 3, u"45", "Motor Encoder:", true, true, "4000", "Other", true,
         true},
        {"a phasing never written: 120, as the Motor page shows it", 0, false, 3, u"", "Motor Encoder:", true, true,
         "4000", "120", true, true},
        {"resolver", 4, false, 4, u"120", "Resolver:", false, false, "16000", "N/A", true, true},
        {"serial encoder: its single-turn bits", 6, false, 3, u"120", "Motor Encoder:", false, true, "17", "120", true,
         true},
        {"sine encoder: P x 0.5 x counts / 256", 2, true, 3, u"120", "Motor Encoder:", true, true, "63", "120", true,
         true},
        {"halls only: no encoder", 0, false, 2, u"120", "Motor Encoder:", true, true, "0", "120", false, false},
    };
    // The 17 bits are set for every row but expected in the serial encoder's alone, so the other
    // rows also show that the value is not picked up for their option codes.
    SetInt(kSingleTurnBits, 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fakes and the server's answers are changed before OpenPage, since the page is
        // checked right after it opens.
        motor.optionCode = c.optionCode;
        editing.optionCode2Or3 = c.optionCode2Or3;
        SetInt(kFeedbackDevice, c.feedbackDevice);
        SetText(kHallPhasing, c.phasing);
        CAutoCommDataConfirmationView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_ENCODER_LABEL), c.encoderLabel);
        EXPECT_TRUE(Shown(view, IDC_AC_INDEX));
        EXPECT_TRUE(Shown(view, IDC_AC_RESOLUTION));
        EXPECT_EQ(Shown(view, IDC_AC_HALLS_SECTION), c.hallsShown);
        EXPECT_EQ(Shown(view, IDC_AC_PRESENT_PHASING), c.hallsShown);
        EXPECT_EQ(Shown(view, IDC_AC_TYPE), c.commutationShown);
        EXPECT_EQ(Shown(view, IDC_AC_COMMUTATION_LINE), c.commutationShown);
        EXPECT_FALSE(Shown(view, IDC_AC_HIDDEN_COMBO));
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_RESOLUTION), c.resolution);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_PHASING), c.presentPhasing);
        EXPECT_EQ(Ticked(view, IDC_AC_PRESENT_ENCODER), c.encoderTicked);
        EXPECT_EQ(Ticked(view, IDC_AC_PRESENT_INDEX), c.indexTicked);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_POLARITY), "Standard");
        // Present values are shown, never edited.
        EXPECT_FALSE(Enabled(view, IDC_AC_PRESENT_ENCODER));
        EXPECT_FALSE(Enabled(view, IDC_AC_RESOLUTION));
        EXPECT_FALSE(view->IsModified());
        // A second refresh keeps the entries where they are.
        view->Refresh();
        // Whole lists are compared, so entries appended a second time by the refresh would fail
        // here just as a changed order would. The order matters further: a polarity selection of 1
        // means "Standard".
        EXPECT_EQ(Items(view, IDC_AC_PHASING), (std::vector<std::string>{"Other", "60", "120"}));
        EXPECT_EQ(Items(view, IDC_AC_POLARITY), (std::vector<std::string>{"Inverted", "Standard"}));
        Close(view);
    }
}

TEST_F(AutoCommViewTest, TheStartNeedsExclusiveAccessAndTheDriveIsAskedForItsStatus)
{
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive);
        editing.exclusive = exclusive;
        // Clearing the log before the page opens makes the exact count below cover this one
        // opening, without the reads of the previous round.
        fake->ClearCalls();
        CAutoCommDataConfirmationView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Enabled(view, IDC_AC_START), exclusive);
        EXPECT_EQ(fake->CountCalls("GetAutoCommutationData"), 1u);
        EXPECT_GE(Position(PellixCall("ReadParameterFromDrive", 0x400D0000)), 0);
        Close(view);
    }
}

TEST_F(AutoCommViewTest, ThePresentCommutationNamesTypeAndSync)
{
    struct Case {
        int motorType;
        int syncMode;
        int feedbackDevice;
        const char* type;
        const char* sync;
    };
    // The rows with motor type 1 and 0 keep sync mode 3 and still expect "None": a trapezoidal
    // motor shows no synchronisation whatever mode is stored. The last sinusoidal row differs from
    // the one before it in the feedback device alone, which turns "Index" into "Resolver Index".
    const Case cases[] = {
        {1, 3, 3, "Trapezoidal", "None"},
        {2, 0, 3, "Sinusoidal", "None"},
        {2, 2, 3, "Sinusoidal", "Halls"},
        {2, 3, 3, "Sinusoidal", "Index"},
        {2, 3, 4, "Sinusoidal", "Resolver Index"},
        // No commutation mode in bits 0-1: trapezoidal, as the Motor page
        // shows it.
        {0, 3, 3, "Trapezoidal", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.motorType) + "/" + std::to_string(c.syncMode));
        SetInt(kMotorType, c.motorType);
        SetInt(kSyncMode, c.syncMode);
        SetInt(kFeedbackDevice, c.feedbackDevice);
        // Motor_Type 0 or 1 names a brushless motor too.
        CAutoCommDataConfirmationView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_TYPE), c.type);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_SYNC), c.sync);
        Close(view);
    }
}

TEST_F(AutoCommViewTest, ARunsRecordIsJudgedIntoTheAutoCommColumnWithOneMessage)
{
    const std::string feedbackDevices =
        "   AutoCommutation has detected different feedback devices from\n   entries in the Motor Data window.  "
        "Please verify all wiring or\n   edit the Motor Data window and run AutoCommutation.";
    // The 8 in the text comes from the pole count set in SetUp; changing it there means changing
    // it here.
    const std::string poles = "\n\nIf the Number of Poles (8) in the Motor Data window is correct,\nthen "
                              "AutoCommutation has a high degree of probability for correct data.";
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything. Each
        // gets a fresh GoodRecord and alters just what its case is about.
        void (*change)(AutoCommutationData&);
        bool halls, encoder, index;
        const char* phasing;
        const char* resolution;
        // The choices follow from what was accepted: halls allow "Trapezoidal", the encoder allows
        // "Sinusoidal", and the syncs "Halls" and "Index" need their own signal as well as the
        // encoder. With the encoder rejected "None" is therefore the one sync left, although the
        // halls are good.
        std::vector<std::string> types;
        std::vector<std::string> syncs;
        const char* type;
        const char* sync;
        std::vector<std::string> shown;
        // Whether the page has something to apply afterwards, which is the case as soon as a
        // result differs from the present values.
        bool pending;
    };
    // The first row matches the motor of SetUp, so it brings no box and nothing to apply. The
    // others each break one thing; an index period of 17000, for instance, is 17000 / 4000 = 4.25
    // electrical cycles, where 8 poles demand exactly 4.
    const Case cases[] = {
        {"every result taken and as present",
         [](AutoCommutationData&) {},
         true,
         true,
         true,
         "120",
         "4000",
         {"Trapezoidal", "Sinusoidal"},
         {"None", "Halls", "Index"},
         "Sinusoidal",
         "Index",
         {},
         false},
        {"60-degree halls against 120",
         [](AutoCommutationData& r) {
             // States 1, 3, 7, 6, 4 and 0 match the mask 0xDB, which has bits 0, 1, 3, 4, 6 and 7
             // set. The angles of states 2 and 5 remain from GoodRecord, but their mask bits are
             // clear.
             const std::int32_t sequence[6] = {1, 3, 7, 6, 4, 0};
             std::copy(sequence, sequence + 6, r.hallSequence);
             for (int i = 0; i < 6; ++i)
                 r.hallStateAngle[sequence[i]] = 60.0 * i;
             r.hallStateMask = 0xDB;
         },
         true,
         true,
         true,
         "60",
         "4000",
         {"Trapezoidal", "Sinusoidal"},
         {"None", "Halls", "Index"},
         "Sinusoidal",
         "Index",
         {"AutoCommutation Found 60\xB0 Hall Phasing" + poles},
         true},
        {"halls rejected: sensor 3 never on",
         [](AutoCommutationData& r) {
             r.checkFlags2 &= ~qvx_motor::check2::kTwelveTransitions;
             // None of the states 1, 3 and 2 contains the bit of value 4, so the third sensor is
             // never seen on; the mask 0x0E holds just these three states. This is what the
             // message about Hall Sensor 3 rests on.
             const std::int32_t sequence[6] = {1, 3, 2, 1, 3, 2};
             std::copy(sequence, sequence + 6, r.hallSequence);
             r.hallStateMask = 0x0E;
         },
         false,
         true,
         true,
         "",
         "4000",
         {"Sinusoidal"},
         {"None", "Index"},
         "Sinusoidal",
         "Index",
         {feedbackDevices,
          "Invalid Hall Sensor(s):\n-  Hall Sensor 3 is always off." + poles + "  Please verify Hall Sensor wiring."},
         true},
        {"encoder rejected",
         [](AutoCommutationData& r) { r.checkFlags &= ~qvx_motor::check::kLineFit; },
         true,
         false,
         false,
         "120",
         "0",
         {"Trapezoidal"},
         {"None"},
         "Trapezoidal",
         "None",
         {feedbackDevices, std::string("AutoCommutation has detected inconsistent Encoder transitions.") + poles +
                               "  Please verify Encoder wiring."},
         true},
        {"index period against the poles: line count wrong",
         [](AutoCommutationData& r) { r.indexPeriod = 17000.0; },
         true,
         true,
         false,
         "120",
         "4000",
         {"Trapezoidal", "Sinusoidal"},
         {"None", "Halls"},
         "Sinusoidal",
         "Halls",
         {feedbackDevices, "-  The Number of Poles and/or Line Count per Revolution are/is incorrect.  " + poles},
         true},
        {"index transitions inconsistent",
         [](AutoCommutationData& r) { r.checkFlags &= ~qvx_motor::check::kReverseIndex; },
         true,
         true,
         false,
         "120",
         "4000",
         {"Trapezoidal", "Sinusoidal"},
         {"None", "Halls"},
         "Sinusoidal",
         "Halls",
         {feedbackDevices,
          "AutoCommutation has detected inconsistent Index transitions." + poles + "  Please verify Encoder wiring."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAutoCommDataConfirmationView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        AutoCommutationData record = GoodRecord();
        c.change(record);
        // Record() gives access to the page's own record, so the results can be planted and
        // ShowResults called directly, without a start and without any drive traffic.
        view->Record() = record;
        const std::size_t before = boxes->ShownBoxes().size();
        view->ShowResults();
        EXPECT_EQ(Ticked(view, IDC_AC_HALLS), c.halls);
        EXPECT_EQ(Ticked(view, IDC_AC_ENCODER), c.encoder);
        EXPECT_EQ(Ticked(view, IDC_AC_INDEX), c.index);
        EXPECT_EQ(Selected(view, IDC_AC_PHASING), c.phasing);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_RESOLUTION), c.resolution);
        EXPECT_EQ(Items(view, IDC_AC_TYPE), c.types);
        EXPECT_EQ(Items(view, IDC_AC_SYNC), c.syncs);
        EXPECT_EQ(Selected(view, IDC_AC_TYPE), c.type);
        EXPECT_EQ(Selected(view, IDC_AC_SYNC), c.sync);
        EXPECT_EQ(Selected(view, IDC_AC_POLARITY), "Standard");
        EXPECT_EQ(BoxesFrom(before), c.shown);
        EXPECT_EQ(view->IsModified(), c.pending);
        // Only a linear motor's index box may be changed.
        EXPECT_FALSE(Enabled(view, IDC_AC_INDEX));
        EXPECT_FALSE(Enabled(view, IDC_AC_ENCODER));
        EXPECT_FALSE(Enabled(view, IDC_AC_HALLS));
        // The phasing can be changed as long as the run's halls were accepted; rejected halls
        // leave it empty and disabled.
        EXPECT_EQ(Enabled(view, IDC_AC_PHASING), c.halls);
        // ShowResults also writes its verdict back into the record: rejected halls leave a mask of
        // 255 and a rejected encoder 0 counts per cycle, the same 0 the resolution shows. Code
        // that reads the record later sees these marks and not the measured values.
        if (!c.halls)
            EXPECT_EQ(view->Record().hallStateMask, 255);
        if (!c.encoder)
            EXPECT_EQ(view->Record().countsPerCycle, 0);
        // Several cases leave a change waiting, so the pending state is cleared before the page
        // closes.
        view->SetApplyState(false, 0);
        Close(view);
    }

    // The drive synchronises by its halls, the run proposes the index: no
    // finding and no message box, but the differing sync waits for Apply.
    SetInt(kSyncMode, 2);
    CAutoCommDataConfirmationView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    // The premise of this part: if the present sync were not "Halls", the proposed "Index" would
    // be no difference and the check for a pending change would prove nothing.
    ASSERT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_SYNC), "Halls");
    view->Record() = GoodRecord();
    const std::size_t before = boxes->ShownBoxes().size();
    view->ShowResults();
    EXPECT_EQ(Selected(view, IDC_AC_SYNC), "Index");
    EXPECT_EQ(BoxesFrom(before), std::vector<std::string>{});
    EXPECT_TRUE(view->IsModified());
    view->SetApplyState(false, 0);
    Close(view);
    SetInt(kSyncMode, 3);
}

TEST_F(AutoCommViewTest, ALinearMotorNeverTakesTheIndexAndOnlyItsIndexBoxIsEnabled)
{
    // Changes the motor before the page opens. The present phasing of 60 differs from the
    // 120-degree halls of GoodRecord, a difference that brings a message with the closing advice
    // in the rotary cases, and the 16 given as poles returns in that advice as the pole pitch.
    SetInt(kMotorType, 10);
    SetInt(kCommutationType, 3);
    SetFloat(kPoles, 16.0f);
    SetText(kHallPhasing, u"60");
    CAutoCommDataConfirmationView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    view->Record() = GoodRecord();
    const std::size_t before = boxes->ShownBoxes().size();
    view->ShowResults();
    EXPECT_FALSE(Ticked(view, IDC_AC_INDEX));
    // GoodRecord came in with 300 here. The index is taken out of the record itself, with -1 as
    // the mark for no value and the capture bits cleared, and not merely left unticked on the
    // page.
    EXPECT_EQ(view->Record().positiveIndexSync, -1);
    EXPECT_EQ(view->Record().checkFlags & qvx_motor::check::kIndexCaptures, 0);
    EXPECT_TRUE(Enabled(view, IDC_AC_INDEX));
    EXPECT_FALSE(Enabled(view, IDC_AC_ENCODER));
    EXPECT_FALSE(Enabled(view, IDC_AC_HALLS));
    // Ticking it offers the index synchronisation.
    view->CheckDlgButton(IDC_AC_INDEX, BST_CHECKED);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_INDEX, BN_CLICKED), 0);
    EXPECT_EQ(Items(view, IDC_AC_SYNC), (std::vector<std::string>{"None", "Halls", "Index"}));
    EXPECT_EQ(Selected(view, IDC_AC_SYNC), "Index");
    // The advice names the pole pitch with the position unit.
    const std::vector<std::string> shown = BoxesFrom(before);
    ASSERT_FALSE(shown.empty());
    // The text is compared up to the space before the unit, so the test does not depend on which
    // position unit is in force. The whole message is printed if the search fails.
    EXPECT_NE(shown.back().find("If the Pole Pitch (16 "), std::string::npos) << shown.back();
    view->SetApplyState(false, 0);
}

TEST_F(AutoCommViewTest, TrapezoidalSetsTheSyncToNoneAndDisablesIt)
{
    CAutoCommDataConfirmationView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    view->Record() = GoodRecord();
    view->ShowResults();
    // The planted record equals the present values, so a pending change found later can come from
    // the type selection alone.
    ASSERT_FALSE(view->IsModified());
    EXPECT_TRUE(Enabled(view, IDC_AC_SYNC));
    SelectMethod(view, IDC_AC_TYPE, 0);
    EXPECT_EQ(Selected(view, IDC_AC_TYPE), "Trapezoidal");
    EXPECT_EQ(Selected(view, IDC_AC_SYNC), "None");
    EXPECT_FALSE(Enabled(view, IDC_AC_SYNC));
    EXPECT_TRUE(view->IsModified());
    SelectMethod(view, IDC_AC_TYPE, 1);
    EXPECT_TRUE(Enabled(view, IDC_AC_SYNC));
    // The save's inputs in one call.
    const AutoCommViewValues values = view->GetValues();
    EXPECT_EQ(values.type, 2);
    // Going back to "Sinusoidal" enables the sync again but does not bring "Index" back: the 0 is
    // the "None" set by the trapezoidal choice, and it is what a save would now get.
    EXPECT_EQ(values.sync, 0);
    EXPECT_TRUE(values.hallsTicked);
    EXPECT_EQ(values.hallPhasingText, "120");
    EXPECT_EQ(values.resolutionText, "4000");
    EXPECT_EQ(values.polaritySelection, 1);
    EXPECT_EQ(values.record.countsPerCycle, 4000);
    EXPECT_EQ(values.motor, view->GetMotor());
    view->SetApplyState(false, 0);
}

// ---------------------------------------------------------------- the start

class AutoCommStartTest : public AutoCommViewTest {
protected:
    // Starts a run on the page, the movement warning answered Yes.
    void Start(CAutoCommDataConfirmationView* view)
    {
        // The reply has to be ready before the click, because SendMessage returns after the
        // handler has run, warning included.
        boxes->Answer(IDYES);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    }
    // Start's switch of the commutation mode, and Restore's current command 0.
    long StartPosition() const { return Position(PellixCall("SetParameterValueInt", 0x30012, 3)); }
    // Searching from the start's position leaves out a zero current command sent before it.
    // Callers compare the two positions to prove that the restore came after the start.
    long RestorePosition(long after) const
    {
        return Position(PellixCall("SetParameterValueDouble", kCurrentCommand, 0.0), after);
    }
    // Template ids in the order the dialogs came up. RecordDialogs does not empty the list, so a
    // test that runs several cases clears it itself or, like the restore test, expects it to stay
    // empty throughout.
    std::vector<UINT> dialogs;
    void RecordDialogs(int travelAnswer)
    {
        // Stands in for the modal loop and ends each dialog at once. The travel check gets the
        // chosen answer; any other dialog is cancelled, so the wiring check is not passed in these
        // tests.
        CDialog::SetModalDriver([this, travelAnswer](CDialog& dialog) {
            dialogs.push_back(dialog.GetTemplateID());
            dialog.EndDialog(dialog.GetTemplateID() == IDD_AUTOCOMM_TRAVEL ? travelAnswer : IDCANCEL);
        });
    }
};

TEST_F(AutoCommStartTest, TheDriveIsRestoredOnEveryPathAfterTheStartAFailureIncluded)
{
    struct Case {
        const char* name;
        bool failRatedPeak;
        // The step's result decides how the start goes on: 1 is an accepted run, 2 a cancelled one
        // and 3 a lost drive.
        int runResult;  // -1: the run raises a COM failure
        bool closes;
        bool error;
    };
    const Case cases[] = {
        {"the rated peak current cannot be read", true, 1, false, true},
        {"the run fails on the server", false, -1, false, true},
        {"the run is cancelled", false, 2, false, false},
        {"the drive is lost during the run", false, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is built anew for each row, so the failure of the first one does not carry
        // over; the value 10 is the one SetUp gives.
        FakePellix::Answer peak;
        peak.value = 10;
        if (c.failRatedPeak)
            peak.hr = E_FAIL;
        fake->SetAnswer("GetParameterValueInt", kRatedPeak, peak);
        CAutoCommDataConfirmationView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        QPointer<QWidget> page = view->GetWidget();
        int runs = 0;
        // Replaces the measurement on the drive. The lambda refers to locals of this round, so the
        // step must not run after the round has ended.
        view->SetRunStep([&](AutoCommutationData&) {
            ++runs;
            if (c.runResult < 0)
                throw _com_error(E_FAIL);
            return c.runResult;
        });
        RecordDialogs(IDOK);
        fake->ClearCalls();
        const int captions = motor.captions;
        const std::size_t before = boxes->ShownBoxes().size();
        Start(view);
        const long started = StartPosition();
        ASSERT_GE(started, 0);
        EXPECT_GT(RestorePosition(started), started);
        // The rated peak is read after the mode has been switched but before the run, so its
        // failure leaves the step uncalled while the drive still has to be restored.
        EXPECT_EQ(runs, c.failRatedPeak ? 0 : 1);
        // The caption bar follows the mode: once after Start, once after Restore.
        EXPECT_EQ(motor.captions, captions + 2);
        // Warning, then the error when there is one.
        EXPECT_EQ(BoxesFrom(before).size(), c.error ? 2u : 1u);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(view->IsModified());
        Pump();
        EXPECT_EQ(page.isNull(), c.closes);
        // After a lost drive the pump has destroyed the page and `view` points to nothing usable,
        // so it is closed here only if its widget is still alive.
        if (!page.isNull())
            Close(view);
    }
}

TEST_F(AutoCommStartTest, NoToTheWarningLeavesTheDriveUntouched)
{
    CAutoCommDataConfirmationView* view = OpenPage();
    ASSERT_NE(view, nullptr);
    int runs = 0;
    // The counter shows whether the step was reached at all; a No to the warning must end the
    // start before it.
    view->SetRunStep([&](AutoCommutationData&) { return ++runs; });
    fake->ClearCalls();
    boxes->Answer(IDNO);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(StartPosition(), -1);
    EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);
}

TEST_F(AutoCommStartTest, AcceptedRunsGoThroughTheWiringCheckAndTheTravelCheckToTheResults)
{
    struct Case {
        const char* name;
        int optionCode;
        int feedbackStatus;
        int travelAnswer;
        std::vector<UINT> dialogs;
        bool shown;
        // Phase detection after the travel check; the halls of option codes
        // other than 0 and 3 are never taken, though the run is shown.
        bool phaseDetect = false;
        bool hallsTaken = true;
    };
    // The rows follow the run from stage to stage, and a refusal ends it there: the cancelled
    // wiring check means no travel check, and the status 0x40 means no dialog at all. In both rows
    // the travel answer IDOK goes unused.
    const Case cases[] = {
        {"incremental encoder: travel check, results", 0, 0, IDOK, {IDD_AUTOCOMM_TRAVEL}, true},
        {"the motor did not move as announced", 0, 0, IDCANCEL, {IDD_AUTOCOMM_TRAVEL}, false},
        {"sine encoder: the wiring check, cancelled", 2, 0, IDOK, {IDD_WIRING_CHECK}, false},
        {"a feedback sensor error after the run", 0, 0x40, IDOK, {}, false},
        {"option code 3: neither the wiring check nor phase detection", 3, 0, IDOK, {IDD_AUTOCOMM_TRAVEL}, true},
        {"resolver: phase detection after the travel check", 1, 0, IDOK, {IDD_AUTOCOMM_TRAVEL}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motor.optionCode = c.optionCode;
        editing.optionCode2Or3 = c.optionCode == 2 || c.optionCode == 3;
        SetInt(kFeedbackStatus, c.feedbackStatus);
        CAutoCommDataConfirmationView* view = OpenPage();
        ASSERT_NE(view, nullptr);
        // The checks inside the step look at the record as the start prepares it, with all 16 bits
        // of both check words set; they have to come before the measured values overwrite it.
        view->SetRunStep([](AutoCommutationData& record) {
            const AutoCommutationData measured = GoodRecord();
            EXPECT_EQ(record.checkFlags, 0xFFFF);
            EXPECT_EQ(record.checkFlags2, 0xFFFF);
            EXPECT_EQ(record.positiveSlope, 1);
            record = measured;
            return 1;
        });
        dialogs.clear();
        RecordDialogs(c.travelAnswer);
        fake->ClearCalls();
        const std::size_t before = boxes->ShownBoxes().size();
        Start(view);
        EXPECT_EQ(dialogs, c.dialogs);
        // The feedback status is asked of the drive after the restore.
        const long restored = RestorePosition(StartPosition());
        EXPECT_GE(restored, 0);
        // The row with option code 2 ends at the cancelled wiring check, so no status read is
        // demanded of it.
        if (c.optionCode != 2)
            EXPECT_GT(Position(PellixCall("ReadParameterFromDrive", kFeedbackStatus), restored), restored);
        EXPECT_EQ(Ticked(view, IDC_AC_HALLS), c.shown && c.hallsTaken);
        // GoodRecord equals the present values, and ShowResults alone leaves such a record without
        // a pending change. After a whole run the page expects an Apply even so.
        EXPECT_EQ(view->IsModified(), c.shown);
        // The page's own phase detection follows the feedback status read; a wiring check
        // may run one of its own before it, cancelled or not as its worker's timing falls.
        const long feedbackRead = Position(PellixCall("ReadParameterFromDrive", kFeedbackStatus), restored);
        // Without a status read the search is skipped, because -1 as a starting point would search
        // the whole log and could find the request of a wiring check.
        const long phaseDetect =
            feedbackRead < 0 ? -1 : Position(PellixCall("SetParameterValueInt", kPhaseDetectRequest, 1), feedbackRead);
        EXPECT_EQ(phaseDetect >= 0, c.phaseDetect);
        if (c.feedbackStatus != 0) {
            // The movement warning is in the list as well, so the last box is the one compared.
            EXPECT_EQ(BoxesFrom(before).back(), "Feedback sensor error during AutoComm");
            // The step had filled the record with GoodRecord's check words; a sensor error sets
            // both to 0, so none of the run's checks counts as passed.
            EXPECT_EQ(view->Record().checkFlags, 0);
            EXPECT_EQ(view->Record().checkFlags2, 0);
        }
        view->SetApplyState(false, 0);
        Close(view);
    }
}

}  // namespace
