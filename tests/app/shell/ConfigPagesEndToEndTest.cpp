// The drive configuration pages through the whole program and the real
// server to the drive simulator over a pty: a new drive name applied from
// the Drive Settings page is the drive's name after the program disconnects
// and connects again; a homing method and its numbers applied from the Home
// page land in the drive's homing object; both limit-switch patterns applied
// land in the drive's limit-switch object.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/config/DriveSettingsView.h"
#include "app/config/HomingParametersPage.h"
#include "app/config/PLSConfigView.h"
#include "app/config/PLSPatternPane.h"
#include "app/editors/HomingEditor.h"
#include "app/editors/PLSPatternEditor.h"
#include "app/editors/ProgLimitSwitchEditor.h"
#include "app/resources/DriveSettingsResources.h"
#include "app/resources/HomingResources.h"
#include "app/resources/LimitSwitchResources.h"
#include "platform/com/Bstr.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

// Runs program, server and simulated drive together in one fixture that holds the simulator, the
// program object and the server interface. Each test connects and reads the project first, then
// opens a page by its view number, enters values through the page's controls or editors, applies
// them and pumps events. The name test judges the result by reading a server parameter again over
// a new connection. The homing and limit-switch tests bypass the program and poll the simulator's
// block image, decoding fields by byte offset.
constexpr LONG kDriveName = 0x250000;
constexpr std::uint16_t kHomingIndex = 0x3A;
constexpr std::uint16_t kLimitSwitchIndex = 0x40;

class ConfigPagesEndToEndTest : public ShellTest {
protected:
    // Tears down from the user of the link to its far end: the program goes first, then the
    // simulator it talks to, then the base fixture.
    void TearDown() override
    {
        // A test that ended before the program was started leaves this pointer null.
        if (app) {
            // The fixture's own reference is dropped while the program still runs; as a member it
            // would otherwise outlive ExitInstance.
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        sim.Stop();
        ShellTest::TearDown();
    }
    // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    void ReadProject()
    {
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
    }
    // The returned BSTR belongs to the caller: it is copied into a UTF-8 string before being
    // freed. The status check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string DriveName()
    {
        BSTR text = nullptr;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterString(kDriveName, &text, &error), S_OK);
        const std::string name = qvx::com::utf16ToUtf8(qvx::com::bstrView(text));
        SysFreeString(text);
        return name;
    }

    // Declaration order matters: the drive is built from this profile, and the simulator reference
    // below is bound from the drive, so each must be initialised before the next.
    drivesim::DriveProfile profile;
    // The profile's images alone: the pages write the blocks the tests read back.
    drivesim::SimulatedDrive drive{drivesim::DriveSetup::ProfileOnly(profile)};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(ConfigPagesEndToEndTest, ANewDriveNameIsTheDrivesNameAfterAReconnect)
{
    app = StartConnectedOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->SetAccessLevel(0);
    app->SetProjectActive(1);
    app->GetPellix(pellix);
    ASSERT_TRUE(pellix);
    ASSERT_NO_FATAL_FAILURE(ReadProject());
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    manager->ReadTransfer(44, 0);
    manager->ReadTransfer(44, 1);
    // The name must differ beforehand, or the comparison after the reconnection would prove
    // nothing.
    ASSERT_NE(DriveName(), "Axis West");

    auto* view = dynamic_cast<CDriveSettingsView*>(app->OpenView(649));
    ASSERT_NE(view, nullptr);
    view->SetDlgItemText(kv_resources::IDC_DS_NAME, "Axis West");
    // The change handler is called directly after the text is set, and the modified flag then
    // confirms that the page saw an edit to apply.
    view->OnChange();
    ASSERT_TRUE(view->IsModified());
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());

    // Away from the drive and back: the name comes from the drive.
    LONG result = 0;
    ASSERT_EQ(pellix->Disconnect(&result), S_OK);
    PELLIX_INTERFACE_ERRORS opened = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->InitComPort(&opened), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    // Starts at zero, so the check below passes only if the server reports a nonzero status.
    LONG status = 0;
    ASSERT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    ASSERT_NE(status, 0);
    ASSERT_NO_FATAL_FAILURE(ReadProject());
    EXPECT_EQ(DriveName(), "Axis West");
    EXPECT_TRUE(faults.empty());
}

TEST_F(ConfigPagesEndToEndTest, AHomingMethodAndItsNumbersAppliedFieldByFieldReachTheDrivesHomingObject)
{
    app = StartConnectedOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->SetAccessLevel(0);
    app->SetProjectActive(1);
    app->GetPellix(pellix);
    ASSERT_TRUE(pellix);
    ASSERT_NO_FATAL_FAILURE(ReadProject());

    auto* page = dynamic_cast<CHomingParametersPage*>(app->OpenView(657));
    ASSERT_NE(page, nullptr);
    HomingEditor* editor = page->GetHomingEditor();
    ASSERT_NE(editor, nullptr);
    // Method 20: home switch rising edge, positive direction, no index.
    page->GetDlgItemAs<CButton>(kv_resources::IDC_HOME_INDEX)->SetCheck(BST_UNCHECKED);
    // The handler runs after the box is cleared, so that it finds the new state.
    page->OnIndex();
    for (const auto& [combo, text] :
         {std::pair{kv_resources::IDC_HOME_SWITCH, "Rising"}, std::pair{kv_resources::IDC_HOME_LIMIT_SWITCH, "None"},
          std::pair{kv_resources::IDC_HOME_DIRECTION, "Positive"}}) {
        auto* list = page->GetDlgItemAs<CComboBox>(combo);
        ASSERT_NE(list, nullptr);
        // Starting at -1 searches the whole list, and the exact match keeps a longer entry with
        // the same beginning from being chosen.
        list->SetCurSel(list->FindStringExact(-1, text));
        // Selecting an entry from code sends no notification in Windows, so the one a user's
        // choice would cause is sent by hand: control id and notification code in wParam, the
        // list's handle in lParam.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    }
    int method = 0;
    ASSERT_TRUE(editor->GetInt(HomingEditor::kMethod, method));
    ASSERT_EQ(method, 20);
    EXPECT_EQ(page->GetShownBitmap(), 452u);
    // A field numbered n gets 10 * (n + 1), so field 0 gets 10 and field 2 gets 30. The values
    // differ and none is zero, which the nonzero checks on the drive's image rely on.
    for (int field : {HomingEditor::kFastVelocity, HomingEditor::kSlowVelocity, HomingEditor::kAcceleration})
        ASSERT_TRUE(editor->ChangeDouble(field, 10.0 * (field + 1))) << field;
    page->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(page->IsModified());

    // The homing object: two speeds (32 bits), the method (16), the
    // acceleration (32).
    std::vector<std::uint8_t> image;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads a little-endian number of up to four bytes: 0x14 0x00 at offset 8 gives 20. Bytes past
    // the end count as zero, so an empty or short image reads as not yet written. The image is
    // captured by reference, so each poll's new copy is seen.
    auto word = [&](std::size_t offset, std::size_t bytes) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes && offset + i < image.size(); ++i)
            value |= static_cast<std::uint32_t>(image[offset + i]) << (8 * i);
        return value;
    };
    // The block is polled because the write may arrive after the page has finished applying. A
    // timeout simply leaves the loop, and the expectations after it then report which field is
    // wrong.
    do {
        image = sim.GetBlockImage(kHomingIndex).value_or(std::vector<std::uint8_t>{});
        // Offsets follow from the field widths: speeds at 0 and 4, method at 8, acceleration at
        // 10. All four are awaited together so that a partly written object is not judged.
        if (word(8, 2) == 20 && word(0, 4) != 0 && word(4, 4) != 0 && word(10, 4) != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(word(8, 2), 20u);
    EXPECT_NE(word(0, 4), 0u);
    EXPECT_NE(word(4, 4), 0u);
    EXPECT_NE(word(10, 4), 0u);
    EXPECT_TRUE(faults.empty());
}

TEST_F(ConfigPagesEndToEndTest, BothLimitSwitchPatternsAppliedLandInTheDrivesLimitSwitchObject)
{
    app = StartConnectedOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->SetAccessLevel(0);
    app->SetProjectActive(1);
    app->GetPellix(pellix);
    ASSERT_TRUE(pellix);
    ASSERT_NO_FATAL_FAILURE(ReadProject());

    auto* view = dynamic_cast<PLSConfigView*>(app->OpenView(303));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->PaneCount(), 2);
    auto* source = view->GetDlgItemAs<CComboBox>(kv_resources::IDC_PLS_SOURCE);
    source->SetCurSel(source->FindStringExact(-1, "Position Measured"));
    view->SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_PLS_SOURCE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(source->GetSafeHwnd()));
    // The edges are bounded by the rollover distance the drive holds.
    ProgLimitSwitchEditor* switches = view->GetSwitchEditor();
    ASSERT_NE(switches, nullptr);
    // The lambda streamed into the assertion runs only on failure, when it fetches the editor's
    // reason.
    ASSERT_TRUE(switches->ChangeDouble(ProgLimitSwitchEditor::kRollover, 1000)) << [&] {
        std::string error;
        switches->GetError(error);
        return error;
    }();
    // Switch 0 a window of 100 to 200, switch 1 of 300 to 500, both enabled.
    const double edges[2][2] = {{100, 200}, {300, 500}};
    for (int index : {0, 1}) {
        PLSPatternEditor* editor = view->GetPatternPane(index)->GetPatternEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->ChangeEnum(PLSPatternEditor::kEnable, 1));
        // The upper edge goes in first, so it already lies above the lower edge when that is
        // entered: for switch 1, 500 and then 300.
        ASSERT_TRUE(editor->ChangeDouble(PLSPatternEditor::kUpperEdge, edges[index][1])) << [&] {
            std::string error;
            editor->GetError(error);
            return error;
        }();
        ASSERT_TRUE(editor->ChangeDouble(PLSPatternEditor::kLowerEdge, edges[index][0]));
    }
    // The values went in through the editors and not the panes' controls, so the view is refreshed
    // before it applies them.
    view->Refresh();
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(view->IsModified());

    // The limit-switch object: the configuration word (16), the rollover
    // (32), then per switch its word (16), lower and upper edge and repeat
    // delta (32 each) and pulse width (16).
    std::vector<std::uint8_t> image;
    auto word = [&](std::size_t offset, std::size_t bytes) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes && offset + i < image.size(); ++i)
            value |= static_cast<std::uint32_t>(image[offset + i]) << (8 * i);
        return value;
    };
    // Where each switch's fields begin: the configuration word and rollover take 2 + 4 = 6 bytes,
    // and one switch takes 2 + 4 + 4 + 4 + 2 = 16, so the second starts at 22. Within a switch the
    // lower edge is at +2 and the upper at +6, which puts switch 1's edges at bytes 24 and 28.
    const std::size_t pattern[2] = {6, 22};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        image = sim.GetBlockImage(kLimitSwitchIndex).value_or(std::vector<std::uint8_t>{});
        // Waits on the edges of the second switch, which lies last in the object; both switches
        // are checked after the loop.
        if (word(pattern[1] + 2, 4) != 0 && word(pattern[1] + 6, 4) != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const std::uint32_t lower = word(pattern[index] + 2, 4);
        const std::uint32_t upper = word(pattern[index] + 6, 4);
        EXPECT_NE(word(pattern[index], 2), 0u) << "the switch is enabled";
        // The lower edge is also the divisor below. This check does not stop the test, but the
        // division is done in double, so a zero gives infinity or NaN and fails the comparison
        // instead of trapping. The expected ratios are 200 / 100 = 2 and 500 / 300, about 1.667;
        // the tolerance leaves room for rounding to whole drive units.
        EXPECT_NE(lower, 0u);
        // The drive holds the edges in its own units: their ratio is the
        // ratio entered.
        EXPECT_NEAR(static_cast<double>(upper) / lower, edges[index][1] / edges[index][0], 0.01);
    }
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
