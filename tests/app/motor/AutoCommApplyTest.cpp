// The AutoComm page's Apply offscreen in a main frame over the recording
// fake server: a server failure on the way is reported and leaves the page
// pending with the store not offered; a completed save hands the page's
// record to the server, offers the store, clears the pending changes and
// reads the present values again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopViewFixture.h"
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/AutoCommServices.h"
#include "app/motor/MotorServices.h"
#include "app/resources/AutoCommViewResources.h"

namespace {

using qvx_motor::AutoCommutationData;

constexpr UINT kViewId = 337;

class ApplyEditing : public loops_test::LoopServices {
public:
    bool HasOptionCode2Or3() override { return false; }
};

class ApplyMotor : public IMotorServices {
public:
    int GetOptionCode() override { return 0; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return true; }
    void StoreToDrive() override {}
    void UpdateAllDocuments(CView*) override {}
    void SetMotorViewOpen(bool) override {}
    qvx_drive::IDriveClock* GetDriveClock() override { return clock; }
    void StoreToDriveAsking() override { ++stores; }

    int stores = 0;
    qvx_drive::IDriveClock* clock = nullptr;
};

class ApplyApp : public IAutoCommServices {
public:
    bool IsMotionEngineOn() override { return false; }
    std::vector<int> GetActiveEvents() override { return {}; }
};

class AutoCommApplyTest : public loops_test::LoopViewRig {
protected:
    void SetUp() override
    {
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
        SetInt(0x30010, 2);
        SetInt(0x2D0004, 2);
        FakePellix::Answer poles;
        poles.real = 8.0;
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, poles);
        SetInt(0x2D0003, 3);
        FakePellix::Answer phasing;
        phasing.text = u"120";
        fake->SetAnswer("GetParameterString", 0x1E000D, phasing);
        SetInt(0x2D0049, 1);
        SetInt(0x3002C, 3);
        SetInt(0x30014, 4000);
        SetInt(0x30012, 1);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetAutoCommServices(m_previousApp);
        SetMotorServices(m_previousMotor);
        SetEditingServices(m_previousEditing);
        LoopViewRig::TearDown();
    }
    // A run's record as the analysis leaves it: 120-degree halls, 4000
    // counts per electrical cycle, an index every turn.
    static AutoCommutationData Measured()
    {
        AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
        const std::int32_t sequence[6] = {1, 5, 4, 6, 2, 3};
        for (int i = 0; i < 6; ++i) {
            record.hallSequence[i] = sequence[i];
            record.hallStateAngle[sequence[i]] = 60.0 * i;
        }
        record.hallStateMask = 0x7E;
        record.encoderPolarity = 1;
        record.countsPerCycle = 4000;
        record.positiveHallEdgeSync = 100;
        record.negativeHallEdgeSync = 200;
        record.positiveIndexSync = 300;
        record.negativeIndexSync = 400;
        record.indexPeriod = 16000.0;
        return record;
    }
    // The page with a run's results shown and waiting for Apply.
    CAutoCommDataConfirmationView* PageWithResults()
    {
        auto* view = OpenView<CAutoCommDataConfirmationView>(kViewId);
        if (view == nullptr)
            return nullptr;
        view->Record() = Measured();
        view->ShowResults();
        view->SetApplyState(true, 0);
        return view;
    }
    long Position(const std::string& text, long after = -1) const
    {
        const std::vector<std::string> calls = fake->CallTexts();
        for (long i = after + 1; i < static_cast<long>(calls.size()); ++i)
            if (calls[static_cast<std::size_t>(i)] == text)
                return i;
        return -1;
    }

    ApplyEditing editing;
    ApplyMotor motor;
    ApplyApp autoComm;

private:
    IEditingServices* m_previousEditing = nullptr;
    IMotorServices* m_previousMotor = nullptr;
    IAutoCommServices* m_previousApp = nullptr;
};

TEST_F(AutoCommApplyTest, AFailureOnTheWayIsReportedAndThePageStaysPendingUntilASaveCompletes)
{
    CAutoCommDataConfirmationView* view = PageWithResults();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsModified());

    FakePellix::Answer failure;
    failure.hr = E_FAIL;
    fake->SetAnswer("WriteParameterToDrive", 0x40180000, failure);
    std::size_t shown = boxes->ShownBoxes().size();
    fake->ClearCalls();
    view->ApplyOrKeep();
    ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1) << "the failure is reported";
    EXPECT_NE(boxes->ShownBoxes().back().type & MB_ICONERROR, 0u);
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(motor.stores, 0);
    EXPECT_EQ(fake->CountCalls("SetAutoCommutationData"), 0u);

    FakePellix::Answer written;
    written.result = 1;
    fake->SetAnswer("WriteParameterToDrive", 0x40180000, written);
    shown = boxes->ShownBoxes().size();
    fake->ClearCalls();
    view->ApplyOrKeep();
    EXPECT_EQ(boxes->ShownBoxes().size(), shown);
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(motor.stores, 1);
    // The server got the page's record, and the present values were read
    // again after it.
    const qvx_motor::AutoCommutationBytes bytes = qvx_motor::ToBytes(view->Record());
    long handedOver = -1;
    const std::vector<FakePellix::Call> calls = fake->Calls();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].method == "SetAutoCommutationData") {
            handedOver = static_cast<long>(i);
            EXPECT_EQ(calls[i].bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
    ASSERT_GE(handedOver, 0);
    EXPECT_GT(Position(PellixCall("GetParameterValueInt", 0x3002C), handedOver), handedOver);

    // Without pending changes Apply does nothing.
    fake->ClearCalls();
    view->ApplyOrKeep();
    EXPECT_EQ(fake->CountCalls("SetAutoCommutationData"), 0u);
    EXPECT_EQ(motor.stores, 1);
    Close(view);
}

// A typed resolution is taken only as a whole number in the field's range:
// anything else is refused with the field's message, nothing reaches the
// drive (the velocity limits least of all: they are written again in counts
// after a new resolution), no store is offered and the page stays pending.
// The range ends where the motor's maximum speed no longer fits the
// velocity limits: 3000 rpm at 10000 loop samples a second (20 kHz
// switching) and 4 counts a line fit up to 1638399 lines.
TEST_F(AutoCommApplyTest, ATypedResolutionIsRefusedUnlessAWholeNumberInTheFieldsRange)
{
    FakePellix::Answer switching;
    switching.real = 20.0;
    fake->SetAnswer("GetParameterValueDouble", 0x190023, switching);
    FakePellix::Answer speed;
    speed.real = 3000.0;
    fake->SetAnswer("GetParameterValueFloat", 0x1E0008, speed);
    SetInt(0x1D004B, 0x0201);  // rpm
    CAutoCommDataConfirmationView* view = PageWithResults();
    ASSERT_NE(view, nullptr);
    struct Row {
        const char* text;
        const char* message;  // null: taken
        std::int64_t countsPerCycle;
    };
    const Row rows[] = {
        {"abc", "Please enter a valid number.", 0},
        {"-5", "Resolution Value is Below the Minimum Range of 1", 0},
        {"0", "Resolution Value is Below the Minimum Range of 1", 0},
        {"4000x", "Please enter a valid number.", 0},
        {"2048.5", "Please enter a valid number.", 0},
        {"2147483648", "Resolution Cannot Exceed 1638399!", 0},
        {"1e9", "Resolution Cannot Exceed 1638399!", 0},
        {"1638400", "Resolution Cannot Exceed 1638399!", 0},
        {"1638399", nullptr, 1638399},
        {"4000", nullptr, 4000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        view->SetApplyState(true, 0);
        view->SetDlgItemText(kv_resources::IDC_AC_RESOLUTION, row.text);
        const std::size_t shown = boxes->ShownBoxes().size();
        const int stores = motor.stores;
        fake->ClearCalls();
        view->ApplyOrKeep();
        if (row.message != nullptr) {
            ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
            EXPECT_EQ(boxes->ShownBoxes().back().text, row.message);
            EXPECT_TRUE(view->IsModified());
            EXPECT_EQ(motor.stores, stores);
            // Neither a velocity limit nor anything else is set or written.
            for (const std::string& call : fake->CallTexts())
                EXPECT_TRUE(call.rfind("Set", 0) != 0 && call.rfind("Write", 0) != 0) << call;
        } else {
            EXPECT_EQ(boxes->ShownBoxes().size(), shown);
            EXPECT_FALSE(view->IsModified());
            EXPECT_EQ(motor.stores, stores + 1);
            // 4 counts a line over 4 electrical cycles a turn.
            EXPECT_GE(Position(PellixCall("SetParameterValueInt", 0x30014, row.countsPerCycle)), 0);
        }
    }
    Close(view);
}

}  // namespace
