// The Digital Inputs and Digital Outputs views in the program on the real
// drive-access server, connected over a pty to the simulated drive: an
// output's active level changed in the view and applied is the drive's,
// read back from the drive, and the other outputs' levels stay as they
// were; a function dropped on a point and applied changes the drive's
// function masks for that point alone and is shown again after a
// reconnection; the inputs' icons follow the drive's live input word.

#include <cstdint>
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "app/config/IO_DigitalInputsView.h"
#include "app/config/IO_DigitalOutputsView.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/resources/DigitalIOResources.h"
#include "platform/ui/ListCtrl.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr UINT kDigitalInputsView = 639;
constexpr UINT kDigitalOutputsView = 640;
// The outputs' active levels, a bit an output (set: active high).
constexpr LONG kOutputLevels = 0x110000;
// The drive's digital input function masks and digital output function
// masks (a 16-bit mask a function, a bit a point), and its live input word.
constexpr std::uint16_t kInputMasksBlock = 0x58;
constexpr std::uint16_t kOutputMasksBlock = 0x5A;
constexpr std::uint16_t kInputStatesBlock = 0x23;
constexpr LONG kInputStates = 0x160000;

// The catalog's record of the function named `name` of `kind`.
const qvx_events::IoFunctionInfo* FunctionNamed(int kind, const std::string& name)
{
    qvx_events::BuildIoFunctionCatalog();
    for (int g = 0; g < qvx_events::kIoFunctionGroupCount; ++g) {
        const qvx_events::IoFunctionGroup& group = qvx_events::GetIoFunctionGroup(g);
        for (int i = 0; i < group.count; ++i) {
            if (group.records[i].kind == kind && name == group.records[i].name)
                return &group.records[i];
        }
    }
    return nullptr;
}

// The 16-bit words of a block image that differ, as (word, before, after).
struct WordChange {
    std::size_t word;
    std::uint16_t before;
    std::uint16_t after;
    bool operator==(const WordChange&) const = default;
};
std::vector<WordChange> Changes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after)
{
    std::vector<WordChange> changes;
    for (std::size_t w = 0; 2 * w + 1 < std::min(before.size(), after.size()); ++w) {
        const auto b = static_cast<std::uint16_t>(before[2 * w] | before[2 * w + 1] << 8);
        const auto a = static_cast<std::uint16_t>(after[2 * w] | after[2 * w + 1] << 8);
        if (a != b)
            changes.push_back({w, b, a});
    }
    return changes;
}

void PrintTo(const WordChange& c, std::ostream* os)
{
    *os << "word " << c.word << ": " << std::hex << c.before << " -> " << c.after;
}

class DigitalIOEndToEndTest : public ShellTest {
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
    }
    // The value the drive holds now, read from it.
    LONG DriveInt(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued), S_OK);
        EXPECT_EQ(queued, 1);
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent), S_OK);
        EXPECT_EQ(sent, 1u);
        LONG value = -1;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }

    std::vector<std::uint8_t> Image(std::uint16_t block)
    {
        return sim.GetBlockImage(block).value_or(std::vector<std::uint8_t>{});
    }
    // The functions on the view's lines of point `point` (0-based).
    static std::vector<std::string> FunctionsOf(const CDigitalIOView& view, int point)
    {
        std::vector<std::string> names;
        for (const CDigitalIOView::Assignment& row : view.GetAssignments()) {
            if (row.point == point && row.function != nullptr)
                names.emplace_back(row.function->name);
        }
        return names;
    }
    static int FirstRowOf(const CDigitalIOView& view, int point)
    {
        const auto& rows = view.GetAssignments();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (rows[k].point == point)
                return static_cast<int>(k);
        }
        return -1;
    }
    CDigitalIOView* Open(UINT viewId)
    {
        auto* view = dynamic_cast<CDigitalIOView*>(app->OpenView(viewId));
        PumpEvents();
        return view;
    }
    static void Close(CView* view)
    {
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }
    // Away from the drive and back, as a new connection leaves the program:
    // the drive's project read again and the drive objects made from it.
    void Reconnect()
    {
        LONG result = 0;
        ASSERT_EQ(pellix->Disconnect(&result), S_OK);
        PELLIX_INTERFACE_ERRORS opened = MAX_INTERFACE_ERROR;
        ASSERT_EQ(pellix->InitComPort(&opened), S_OK);
        ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
        app->ReleaseDriveObjects();
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(DigitalIOEndToEndTest, AnOutputsActiveLevelAppliedIsTheDrivesAndTheOthersStay)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto before = static_cast<std::uint32_t>(DriveInt(kOutputLevels));

    auto* view = dynamic_cast<CIO_DigitalOutputsView*>(app->OpenView(kDigitalOutputsView));
    ASSERT_NE(view, nullptr);
    auto* list = view->GetDlgItemAs<CListCtrl>(kv_resources::IDC_DO_ASSIGNMENTS);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetItemCount(), 1) << "the drive offers no outputs";
    // The first output, to the other level.
    const bool wasHigh = (before & 1u) != 0;
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    view->CheckRadioButton(kv_resources::IDC_DIO_ACTIVE_LOW, kv_resources::IDC_DIO_ACTIVE_HIGH,
                           wasHigh ? kv_resources::IDC_DIO_ACTIVE_LOW : kv_resources::IDC_DIO_ACTIVE_HIGH);
    view->OnActiveLevelClicked();
    EXPECT_EQ(list->GetItemText(0, 1), wasHigh ? "Low" : "High");
    ASSERT_TRUE(view->IsModified());
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    EXPECT_FALSE(view->IsModified());

    const auto after = static_cast<std::uint32_t>(DriveInt(kOutputLevels));
    EXPECT_EQ(after, before ^ 1u) << "before " << before << ", after " << after;
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

// A function dropped on a point of each view and applied: "Home Switch" on
// digital input 2 and the drive event "Bridge Active" on digital output 1.
// The drive's function masks change for that point alone (one mask gains
// the point's bit), and after a reconnection each view shows the function
// on its point again, read from the drive.
TEST_F(DigitalIOEndToEndTest, AFunctionAppliedOnAPointIsTheDrivesAndShowsAgainAfterAReconnect)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    struct Case {
        UINT viewId;
        int point;
        int kind;
        const char* function;
        std::uint16_t masksBlock;
    };
    const Case cases[] = {
        {kDigitalInputsView, 1, qvx_events::kInputFunction, "Home Switch", kInputMasksBlock},
        {kDigitalOutputsView, 0, qvx_events::kDriveEvent, "Bridge Active", kOutputMasksBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const qvx_events::IoFunctionInfo* function = FunctionNamed(c.kind, c.function);
        ASSERT_NE(function, nullptr);
        const std::vector<std::uint8_t> before = Image(c.masksBlock);
        ASSERT_FALSE(before.empty());
        CDigitalIOView* view = Open(c.viewId);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(FunctionsOf(*view, c.point).empty());
        ASSERT_TRUE(view->DropFunction(FirstRowOf(*view, c.point), function));
        EXPECT_EQ(FunctionsOf(*view, c.point), std::vector<std::string>{c.function});
        ASSERT_TRUE(view->IsModified());
        view->SendMessage(WM_COMMAND, 1, 0);
        PumpEvents();
        EXPECT_FALSE(view->IsModified());
        EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
        // The masks are written unverified: a verified read behind them is
        // answered once they are the drive's. One mask gains the point's
        // bit; nothing else changes.
        DriveInt(kOutputLevels);
        const std::vector<WordChange> changes = Changes(before, Image(c.masksBlock));
        ASSERT_EQ(changes.size(), 1u) << ::testing::PrintToString(changes);
        EXPECT_EQ(changes[0].after, changes[0].before | (1u << c.point)) << ::testing::PrintToString(changes);
        EXPECT_EQ(changes[0].before & (1u << c.point), 0u);
        Close(view);
    }

    ASSERT_NO_FATAL_FAILURE(Reconnect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        CDigitalIOView* view = Open(c.viewId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(FunctionsOf(*view, c.point), std::vector<std::string>{c.function});
        auto* list = view->GetDlgItemAs<CListCtrl>(c.viewId == kDigitalInputsView ? kv_resources::IDC_DI_ASSIGNMENTS
                                                                                  : kv_resources::IDC_DO_ASSIGNMENTS);
        ASSERT_NE(list, nullptr);
        const int row = FirstRowOf(*view, c.point);
        EXPECT_EQ(list->GetItemText(row, 0), std::to_string(c.point + 1));
        EXPECT_EQ(list->GetItemText(row, c.viewId == kDigitalInputsView ? 3 : 2), c.function);
        Close(view);
    }
    app->ExitInstance();
}

// The Digital Inputs view's icons follow the drive's live input word: each
// tick of its poll reads the word, and the next shows what it read. Each
// change shows within two ticks of the test clock (the link has answered
// the first tick's read before the second).
TEST_F(DigitalIOEndToEndTest, TheInputIconsFollowTheDrivesLiveInputWord)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CDigitalIOView* view = Open(kDigitalInputsView);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsPolling());
    auto* list = view->GetDlgItemAs<CListCtrl>(kv_resources::IDC_DI_ASSIGNMENTS);
    ASSERT_NE(list, nullptr);
    const int points = view->GetAssignments().empty() ? 0 : view->GetAssignments().back().point + 1;
    ASSERT_GE(points, 3);
    const auto icons = [&] {
        std::string shown;
        for (int point = 0; point < points; ++point)
            shown += list->GetItemImage(FirstRowOf(*view, point), 0) == 1 ? '1' : '0';
        return shown;
    };
    for (const std::uint16_t word : {std::uint16_t{0x0002}, std::uint16_t{0x0005}, std::uint16_t{0x0000}}) {
        SCOPED_TRACE(word);
        sim.SetBlockImage(kInputStatesBlock, {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
        clock->Advance(CDigitalIOView::kPollPeriod);
        // The link answers the tick's read before the next tick.
        EXPECT_EQ(DriveInt(kInputStates), word);
        clock->Advance(CDigitalIOView::kPollPeriod);
        std::string expected;
        for (int point = 0; point < points; ++point)
            expected += (word >> point) & 1u ? '1' : '0';
        EXPECT_EQ(icons(), expected);
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
