// The Analog Inputs view offscreen in a main frame, on the real drive models
// over the fake server: the headers, the rows of each input's uses, the
// read-only form, the live values, refused cell texts and a failed apply.

#include <gtest/gtest.h>

#include <QTest>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/config/IOConfAnalogInputsView.h"
#include "app/editors/AISigCnvEditor.h"
#include "app/framework/editing/DrivePollTimer.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/AnalogInputResources.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TimerService.h"

namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

constexpr UINT kViewId = 637;
constexpr StringEntry kStrings[] = {{kViewId, "\nAnalog Inputs"}};

// The drive clock of these tests is the manual timer service's clock.
class TimerServiceClock : public qvx_drive::IDriveClock {
public:
    int64_t NowMilliseconds() override { return GetTimerService().GetTickCount(); }
    void SleepMilliseconds(int) override {}
};

// The application: exclusive access as the test sets it, and the shared
// poll timer on the test clock.
class ViewServices : public test_services::AdapterServices {
public:
    bool HasExclusiveAccess() override { return exclusive; }
    IDrivePollTimer* GetDrivePollTimer() override { return &timer; }
    bool WriteSourceDependentData() override { return dependentAnswer; }
    bool exclusive = true;
    bool dependentAnswer = true;
    TimerServiceClock clock;
    CDrivePollTimer timer{[this]() -> qvx_drive::IDriveClock& { return clock; }};
};

class AnalogInputsViewTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_previousTimers = SetTimerService(manual);
        Start();
        viewServices.pellix = pellix;
        viewServices.adapter = adapter.get();
        m_previous = SetEditingServices(&viewServices);
        fake->SetResult("GetNumberOfAnalogInputs", 4);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CIOConfAnalogInputsView)));
        // The configuration transfer exists before the sources are set (it
        // reverts the edited model when it is made).
        viewServices.GetTransferManager()->EnsureTransfer(13);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        viewServices.timer.Stop();
        SetEditingServices(m_previous);
        Stop();
        SetTimerService(m_previousTimers);
    }
    CIOConfAnalogInputsView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        return doc != nullptr ? dynamic_cast<CIOConfAnalogInputsView*>(doc->GetFirstView()) : nullptr;
    }
    qvx_drive::DriveConfigurationSettings& Settings() { return Model(1).GetControl().GetDriveConfiguration(); }
    void Command(int configuration, int input)
    {
        qvx_drive::CommandConfiguration* c = Settings().GetConfiguration(configuration);
        c->SetLimiterMode(qvx_drive::kProfilerNone);
        c->SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, input));
    }
    static std::vector<std::string> Row(CIOConfAnalogInputsView& view, int row)
    {
        std::vector<std::string> texts;
        for (int column = 0; column < CIOConfAnalogInputsView::kColumnCount; ++column)
            texts.push_back(view.Grid().GetItemText(row, column));
        return texts;
    }
    // The grid's end of an edit of a cell whose text the user typed.
    static void EndEdit(CIOConfAnalogInputsView& view, int row, int column, const std::string& text)
    {
        view.Grid().SetItemText(row, column, text);
        NM_GRIDVIEW nm;
        nm.hdr.code = GVN_ENDLABELEDIT;
        nm.iRow = row;
        nm.iColumn = column;
        view.Grid().NotifyParent(nm.hdr);
    }

    std::shared_ptr<ManualTimerService> manual = std::make_shared<ManualTimerService>();
    ViewServices viewServices;

private:
    IEditingServices* m_previous = nullptr;
    std::shared_ptr<ITimerService> m_previousTimers;
};

TEST_F(AnalogInputsViewTest, HeadersAndTheRowsOfEachInputsUses)
{
    fake->SetResult("GetConnectionStatus", 0);
    Command(0, 1);
    Command(1, 1);
    CIOConfAnalogInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Row(*view, 0), (std::vector<std::string>{"", "Function", "Scale", "Units", "Offset [V]", "Deadband [mV]",
                                                       "Input [V]", "Scaled"}));
    // Input 1 is the command of both configurations: two rows.
    ASSERT_EQ(view->Grid().GetRowCount(), 1 + 5);
    EXPECT_EQ(view->Grid().GetItemText(1, 0), "AI 1");
    EXPECT_EQ(view->Grid().GetItemText(1, 1), "Unassigned");
    EXPECT_EQ(view->Grid().GetItemText(2, 0), "AI 2");
    EXPECT_EQ(view->Grid().GetItemText(2, 1), "Current Loop 0");
    EXPECT_EQ(view->Grid().GetItemText(3, 0), "");
    EXPECT_EQ(view->Grid().GetItemText(3, 1), "Current Loop 1");
    EXPECT_EQ(view->Grid().GetItemText(4, 0), "AI 3");

    // An unassigned input shows only its offset; without a drive no live
    // values and no polling.
    const std::vector<std::string> unassigned = Row(*view, 1);
    EXPECT_EQ(unassigned[2], "");
    EXPECT_NE(unassigned[4], "");
    EXPECT_EQ(unassigned[6], "");
    EXPECT_EQ(unassigned[7], "");
    EXPECT_FALSE(view->IsPolling());
    EXPECT_FALSE(view->Grid().IsCellEditable(1, 2));
    EXPECT_TRUE(view->Grid().IsCellEditable(1, 4));
    EXPECT_TRUE(view->Grid().IsCellEditable(2, 5)) << "a command's dead band";
}

TEST_F(AnalogInputsViewTest, WithoutExclusiveAccessEveryCellIsReadOnlyAndGrey)
{
    viewServices.exclusive = false;
    Command(0, 0);
    CIOConfAnalogInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    for (int row = 1; row < view->Grid().GetRowCount(); ++row) {
        for (int column = 1; column < CIOConfAnalogInputsView::kColumnCount; ++column) {
            EXPECT_FALSE(view->Grid().IsCellEditable(row, column)) << row << "," << column;
        }
        EXPECT_NE(view->Grid().GetItemBkColour(row, 4), 0xFFFFFFu);
    }
}

TEST_F(AnalogInputsViewTest, ConnectedItPollsOnTheSharedTimerAndARefusedTextKeepsTheViewInvalid)
{
    fake->SetResult("GetConnectionStatus", 1);
    Command(0, 0);
    CIOConfAnalogInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsPolling());
    EXPECT_EQ(view->Grid().GetItemText(1, 6), "");
    // The live values come with the poll timer's ticks.
    const std::size_t reads = fake->CountCalls("ReadParameterFromDrive");
    viewServices.timer.Start();
    manual->Advance(500);
    EXPECT_GT(fake->CountCalls("ReadParameterFromDrive"), reads) << "a fresh reading of the live values";
    ASSERT_NE(view->Grid().GetItemText(1, 6), "") << "the live input";
    EXPECT_EQ(view->Grid().GetItemText(1, 6).substr(view->Grid().GetItemText(1, 6).size() - 2), " V");

    // "12x" is not a number.
    EndEdit(*view, 1, 4, "12x");
    EXPECT_FALSE(view->IsDataValid());
    EXPECT_EQ(view->Grid().GetBalloonTip().text, "Please enter a number.");
    EndEdit(*view, 1, 4, "0.5");
    EXPECT_TRUE(view->IsDataValid());
}

TEST_F(AnalogInputsViewTest, ARowWhoseApplyFailsKeepsTheViewPending)
{
    // Input 2 is the position feedback: its apply also writes the
    // source-dependent data, which the application refuses at first.
    Settings().SetSource(qvx_drive::kSlotPositionFeedback, qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 2));
    CIOConfAnalogInputsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Grid().GetItemText(3, 1), "Position Loop Feedback");
    view->SetApplyState(true, 0);
    viewServices.dependentAnswer = false;
    boxes->Answer(IDOK);
    view->ValidateAndApply();
    EXPECT_TRUE(view->IsModified()) << "a failed row is not shown as applied";
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u) << "a failed apply is not told";
    EXPECT_NE(boxes->ShownBoxes().front().text.find("could not be written to the drive."), std::string::npos)
        << boxes->ShownBoxes().front().text;
    viewServices.dependentAnswer = true;
    view->ValidateAndApply();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
}

}  // namespace
