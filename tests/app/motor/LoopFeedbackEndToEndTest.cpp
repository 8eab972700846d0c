// The Loop Feedback page in the program on the real drive-access server,
// connected over a pty to the simulated drive: the interface inputs chosen
// for the two loops, with their polarities, are what the drive holds when
// its blocks are read back after the apply.

#include <memory>

#include "ShellFixture.h"
#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/motor/FeedbackView.h"
#include "app/resources/CommandSourceResources.h"
#include "app/resources/LoopFeedbackResources.h"
#include "platform/ui/ComboBox.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kLoopFeedbackCommand = 1738;
constexpr LONG kConfigurationBlock = 0x402F0000;
constexpr LONG kPositionLoopBlock = 0x40010000;
constexpr LONG kVelocityLoopBlock = 0x401F0000;
constexpr LONG kPositionFeedbackSource = 0x2F004B;
constexpr LONG kVelocityFeedbackSource = 0x2F0049;
constexpr LONG kPositionPolarity0 = 0x1000C;
constexpr LONG kPositionPolarity1 = 0x1000D;
constexpr LONG kVelocityPolarity0 = 0x1F000B;
constexpr LONG kVelocityPolarity1 = 0x1F000C;
// The drive's codes of the two sources.
constexpr LONG kMotorFeedbackVelocityCode = 4;
constexpr LONG kMotorFeedbackPositionCode = 7;
constexpr LONG kFirstInterfaceInputCode = 24;

class LoopFeedbackEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    bool ReadVerified(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    LONG Int(LONG code)
    {
        LONG value = -1;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    // The input ticked in an interface input pane, as a click on its box.
    static void TickInput(CCSConfigPane* pane, int item)
    {
        auto* interface = dynamic_cast<CCSInterfaceInputDialog*>(pane);
        ASSERT_NE(interface, nullptr);
        auto* list = interface->GetDlgItemAs<CSelectableCheckListBox>(IDC_CS_INTERFACE_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->GetCount(), item);
        list->SetCurSel(item);
        list->SetCheck(item, 1);
        interface->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CS_INTERFACE_LIST, CLBN_CHKCHANGE),
                               reinterpret_cast<LPARAM>(list->m_hWnd));
    }
    static void Choose(CWnd* view, int id, const std::string& text)
    {
        auto* list = view->GetDlgItemAs<CComboBox>(id);
        ASSERT_NE(list, nullptr);
        const int item = list->FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        list->SetCurSel(item);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
    }

    // The profile's images alone: the test reads and applies the loops'
    // feedback blocks as the firmware lays them out.
    drivesim::SimulatedDrive drive{drivesim::DriveSetup::ProfileOnly(drivesim::DriveProfile{})};
    drivesim::DriveSimulator& sim = drive.Sim();
    CComPtr<IPellix> pellix;
};

TEST_F(LoopFeedbackEndToEndTest, TheAppliedSourcesAndPolaritiesAreTheDrivesAfterAReadBack)
{
    auto app = StartConnectedOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->GetPellix(pellix);
    app->SetProjectActive(1);
    app->SetAccessLevel(0);
    LONG result = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
    ASSERT_EQ(result, 1);
    // Before: both loops on the motor encoder, both polarities inverted.
    for (LONG block : {kConfigurationBlock, kPositionLoopBlock, kVelocityLoopBlock})
        ASSERT_TRUE(ReadVerified(block)) << std::hex << block;
    ASSERT_EQ(Int(kVelocityFeedbackSource), kMotorFeedbackVelocityCode);
    ASSERT_EQ(Int(kPositionFeedbackSource), kMotorFeedbackPositionCode);
    ASSERT_EQ(Int(kPositionPolarity0), 0);
    ASSERT_EQ(Int(kVelocityPolarity0), 0);

    app->Frame()->SendMessage(WM_COMMAND, kLoopFeedbackCommand, 0);
    PumpEvents();
    auto* view = dynamic_cast<CFeedbackView*>(app->FindOpenView("Feedback"));
    ASSERT_NE(view, nullptr);
    // The profile's drive names no motor feedback device while its loops
    // use the motor encoder: the page may say so once as it opens.
    const std::size_t shownAtOpen = boxes->ShownBoxes().size();
    // Interface input 1 closes the velocity loop, interface input 2 the
    // position loop, both with standard polarity.
    Choose(view, IDC_LF_VELOCITY_SOURCE, "Interface Input");
    Choose(view, IDC_LF_POSITION_SOURCE, "Interface Input");
    TickInput(view->GetVelocityPane(), 0);
    TickInput(view->GetPositionPane(), 1);
    Choose(view, IDC_LF_VELOCITY_POLARITY, "Standard");
    Choose(view, IDC_LF_POSITION_POLARITY, "Standard");
    ASSERT_TRUE(view->IsModified());
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(boxes->ShownBoxes().size(), shownAtOpen)
        << "the apply told of no failure: " << (boxes->ShownBoxes().empty() ? "" : boxes->ShownBoxes().back().text);

    // What the drive holds: its blocks read back from it.
    for (LONG block : {kConfigurationBlock, kPositionLoopBlock, kVelocityLoopBlock})
        ASSERT_TRUE(ReadVerified(block)) << std::hex << block;
    EXPECT_EQ(Int(kVelocityFeedbackSource), kFirstInterfaceInputCode);
    EXPECT_EQ(Int(kPositionFeedbackSource), kFirstInterfaceInputCode + 1);
    for (LONG polarity : {kPositionPolarity0, kPositionPolarity1, kVelocityPolarity0, kVelocityPolarity1})
        EXPECT_EQ(Int(polarity), 1) << std::hex << polarity;
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
