// The Orvane configuration monitor as a table over the option, the class,
// the edits and the user's answer, against the real transfer manager over
// the recording parameter fake.

#include "ControlsTestSupport.h"
#include "fakes/FakeParamTransfer.h"

#include <string>
#include <vector>

#include "app/framework/controls/OrvaneConfigMonitor.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/resources/ControlResources.h"

using namespace qvx_drive;
using qvx_test::FakeParamTransfer;

namespace {

constexpr int kOrvaneEnable = 0x240029;
constexpr int kOrvaneClass = 0x40240000;

// Event entries as the edits leave them.
struct EntryEdit {
    int event;
    // Bit n allows action n, so 0xFF allows actions 0 to 7 and 0x0F actions 0 to 3.
    uint32_t mask;
    // Stored as option byte 5, since the bytes are counted from 0.
    bool sixthByte;
    int action;
};

// One pending change and its outcome. The entries matter for class 16 and the two switches for
// class 39.
struct MonitorCase {
    const char* name;
    bool optionOn;
    int cls;
    std::vector<EntryEdit> entries;           // class 16
    bool softwareEnable, motionEngineEnable;  // class 39
    int answer;                               // IDOK (Yes), IDCANCEL (No) or 0 (no dialog expected)
    bool approved;
    bool restored;  // the edits were put back
};

// An event entry is incompatible when its mask is not 0, its sixth byte is set and its action is
// not 0, except for event 38. The compatible rows each change one of these against the row {2,
// 0xFF, true, 3}. For class 39 either switch is enough.
const MonitorCase kCases[] = {
    {"option off: incompatible actions pass unasked", false, 16, {{2, 0xFF, true, 3}}, false, false, 0, true, false},
    {"option off: start-up options pass unasked", false, 39, {}, true, true, 0, true, false},
    {"event 2 is incompatible, Yes approves", true, 16, {{2, 0xFF, true, 3}}, false, false, IDOK, true, false},
    {"event 2 is incompatible, No restores and vetoes",
     true,
     16,
     {{2, 0xFF, true, 3}, {5, 0x0F, true, 2}},
     false,
     false,
     IDCANCEL,
     false,
     true},
    {"event 38 with the same values is compatible", true, 16, {{38, 0xFF, true, 3}}, false, false, 0, true, false},
    {"a zero mask is compatible", true, 16, {{2, 0, true, 3}}, false, false, 0, true, false},
    {"without the sixth byte it is compatible", true, 16, {{2, 0xFF, false, 3}}, false, false, 0, true, false},
    {"action 0 is compatible", true, 16, {{2, 0xFF, true, 0}}, false, false, 0, true, false},
    {"software enable at start-up, Yes", true, 39, {}, true, false, IDOK, true, false},
    {"motion engine at start-up, No clears both", true, 39, {}, false, true, IDCANCEL, false, true},
    {"plain start-up options pass", true, 39, {}, false, false, 0, true, false},
    {"another class passes", true, 13, {{2, 0xFF, true, 3}}, true, true, 0, true, false},
};

class OrvaneMonitorTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the application and the message boxes that
        // dialogs need.
        ControlsTest::SetUp();
        RegisterTransferFactories();
        // The address of adapter is the key to the pair of models: index 0 holds the drive's
        // values, index 1 the edited ones.
        drive = GetDriveModel(&adapter, 0);
        edited = GetDriveModel(&adapter, 1);
        params.Define(kOrvaneEnable, 1);
        manager = std::make_unique<TransferManager>(&params, drive, edited);
        // The application's option: on while the cached value is not 0;
        // turning it off writes the value and its class to the drive.
        new OrvaneConfigMonitor(
            manager.get(), drive, edited, [this] { return optionOn; },
            [this](bool on) {
                // Turning the option off shows up as one set and one write in the fake's log,
                // which the second test counts.
                optionOn = on;
                params.SetParameterValueInt(kOrvaneEnable, on ? 1 : 0);
                params.WriteParameterToDrive(kOrvaneClass, false);
            });
    }
    void TearDown() override
    {
        // The manager points to both models, so it has to go before they are released.
        manager.reset();
        ReleaseDriveModels(&adapter);
        ControlsTest::TearDown();
    }

    EventActionEntry& Entry(DriveModel* model, int event)
    {
        return *model->GetMonitoring().GetEventActions().GetEntry(event);
    }
    // The drive holds action 1 with mask 0x3 and no sixth byte for the event.
    void DriveHolds(int event)
    {
        // The mask is set before the action: 0x3 has the bits of actions 0 and 1, so action 1 is
        // already allowed. These values differ from the edits in the table, which makes a restored
        // entry recognisable.
        EventActionEntry& entry = Entry(drive, event);
        entry.SetAllowedActions(0x3);
        entry.SetOptionByte(5, false);
        entry.SetAction(1);
    }
    // Puts an edit into the edited model, including combinations whose mask does not allow the
    // action. The mask is first widened by the action's bit and narrowed afterwards: {2, 0, true,
    // 3} passes through mask 0x8 and ends with action 3 under mask 0.
    void Edit(const EntryEdit& e)
    {
        EventActionEntry& entry = Entry(edited, e.event);
        entry.SetAllowedActions(e.mask | (1u << e.action));
        entry.SetAction(e.action);
        entry.SetAllowedActions(e.mask);
        entry.SetOptionByte(5, e.sixthByte);
    }

    int adapter = 0;
    DriveModel* drive = nullptr;
    DriveModel* edited = nullptr;
    FakeParamTransfer params;
    std::unique_ptr<TransferManager> manager;
    // Stands for the application's option; the monitor reads and changes it through the two
    // functions passed in SetUp.
    bool optionOn = true;
};

// Asks for approval of each change and checks the dialog, the answer's effect on the edited model,
// and that nothing reaches the drive.
TEST_F(OrvaneMonitorTest, ChangesAreAskedAboutAndRefusedOnesRestored)
{
    for (const MonitorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        optionOn = c.optionOn;
        // The models live on from row to row. A mask of 0 makes an entry compatible, so after this
        // just the row's own edits can raise the question.
        for (int event = 0; event < EventActionSettings::kEventCount; ++event) {
            Entry(drive, event).SetAllowedActions(0);
            Entry(edited, event).SetAllowedActions(0);
            Entry(edited, event).SetOptionByte(5, false);
        }
        for (const EntryEdit& e : c.entries) {
            DriveHolds(e.event);
            Edit(e);
        }
        StartupOptionsSettings& options = edited->GetControl().GetStartupOptions();
        options.SetSoftwareEnable(c.softwareEnable);
        options.SetMotionEngineEnable(c.motionEngineEnable);
        // A value that a refusal must leave alone: it clears the two switches and nothing else in
        // these options.
        options.SetStartConfiguration(2);

        std::vector<std::string> shown;
        int dialogs = 0;
        // The driver refers to this row's locals, so it is installed anew for each row and removed
        // in TearDown.
        CDialog::SetModalDriver([&](CDialog& d) {
            ++dialogs;
            shown = {d.GetWindowText(), d.GetDlgItemText(kv_resources::IDC_DISABLE_ORVANE_TEXT),
                     d.GetDlgItemText(kv_resources::IDC_DISABLE_ORVANE_QUESTION), d.GetDlgItemText(IDOK),
                     d.GetDlgItemText(IDCANCEL)};
            // Rows that expect no dialog also land on the cancel button, so an unexpected dialog
            // is closed and then reported by the count.
            d.GetDlgItemAs<CButton>(c.answer == IDOK ? IDOK : IDCANCEL)->Click();
        });
        // Drops the calls made by earlier steps, so that the checks at the end of the row see
        // those of ApproveChange alone.
        params.ClearLog();
        EXPECT_EQ(manager->ApproveChange(c.cls), c.approved);
        EXPECT_EQ(dialogs, c.answer != 0 ? 1 : 0);
        if (dialogs) {
            EXPECT_EQ(shown, (std::vector<std::string>{
                                 "Disable Orvane",
                                 "Making this configuration change will result in the configuration file not being "
                                 "compatible with Orvane.  If you continue the \"Configure for Orvane\" setting will "
                                 "be disabled.",
                                 "Would you like to continue?", "Yes", "No"}));
        }
        if (c.cls == 16) {
            for (const EntryEdit& e : c.entries) {
                const EventActionEntry& entry = Entry(edited, e.event);
                // A refusal puts back all edited entries, not just the incompatible one: in the
                // row with events 2 and 5 both must equal the drive's again. An approved edit
                // keeps its action and mask.
                if (c.restored) {
                    EXPECT_TRUE(entry.Equals(Entry(drive, e.event))) << e.event;
                } else {
                    EXPECT_EQ(entry.GetAction(), e.action) << e.event;
                    EXPECT_EQ(entry.GetAllowedActions(), e.mask) << e.event;
                }
            }
        }
        if (c.cls == 39) {
            // Refusing clears both switches, so each is expected to be on only if the row set it
            // and nothing was restored.
            EXPECT_EQ(options.GetSoftwareEnable(), c.softwareEnable && !c.restored);
            EXPECT_EQ(options.GetMotionEngineEnable(), c.motionEngineEnable && !c.restored);
            EXPECT_EQ(options.GetStartConfiguration(), 2);
        }
        // Asking writes nothing.
        EXPECT_TRUE(params.Calls(FakeParamTransfer::kWrite).empty());
        EXPECT_TRUE(params.Calls(FakeParamTransfer::kSetInt).empty());
    }
}

// A change already written. Class 39 is judged by the drive's values and class 16 by the edited
// entries, so each row fills the other class's fields with values that must not matter.
struct WrittenCase {
    const char* name;
    bool optionOn;
    int cls;
    bool driveSoftwareEnable, driveMotionEngine;  // class 39, the drive's values
    bool editedIncompatible;                      // class 16, the edits
    bool turnsOff;
};

TEST_F(OrvaneMonitorTest, WritingAnIncompatibleChangeTurnsTheOptionOff)
{
    const WrittenCase cases[] = {
        {"start-up software enable", true, 39, true, false, false, true},
        {"start-up motion engine", true, 39, false, true, false, true},
        {"plain start-up options", true, 39, false, false, true, false},
        {"incompatible event actions", true, 16, false, false, true, true},
        {"compatible event actions", true, 16, true, true, false, false},
        {"option already off", false, 16, true, true, true, false},
        {"another class", true, 13, true, true, true, false},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.name);
        optionOn = c.optionOn;
        drive->GetControl().GetStartupOptions().SetSoftwareEnable(c.driveSoftwareEnable);
        drive->GetControl().GetStartupOptions().SetMotionEngineEnable(c.driveMotionEngine);
        // Removes the edit of the previous row, which would otherwise make a compatible row
        // incompatible.
        for (int event = 0; event < EventActionSettings::kEventCount; ++event)
            Entry(edited, event).SetAllowedActions(0);
        // Action 5 has bit 0x20, which lies within the mask 0xF0, so this entry is incompatible by
        // all three conditions.
        if (c.editedIncompatible)
            Edit({7, 0xF0, true, 5});
        int dialogs = 0;
        // The change is already made, so there is nothing to ask. A dialog that appears all the
        // same is closed and counted.
        CDialog::SetModalDriver([&](CDialog& d) {
            ++dialogs;
            d.EndDialog(IDCANCEL);
        });
        params.ClearLog();
        // The notification succeeds whether or not the option is turned off; the effect shows in
        // optionOn and in the log.
        EXPECT_TRUE(manager->NotifySubscribers(c.cls, TransferManager::kEventWritten));
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(optionOn, c.optionOn && !c.turnsOff);
        const auto sets = params.Calls(FakeParamTransfer::kSetInt);
        const auto writes = params.Calls(FakeParamTransfer::kWrite);
        // Turning off sets the value to 0 and writes the option's class, once each. An option that
        // is already off must not be written again.
        if (c.turnsOff) {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].code, kOrvaneEnable);
            EXPECT_EQ(sets[0].value, 0.0);
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].code, kOrvaneClass);
        } else {
            EXPECT_TRUE(sets.empty());
            EXPECT_TRUE(writes.empty());
        }
    }
}

// Both classes need a transfer in the manager after SetUp, and a mere read of class 39 must be
// answered with true.
TEST_F(OrvaneMonitorTest, TheMonitorWatchesStartupOptionsAndEventActions)
{
    EXPECT_NE(manager->FindTransfer(39), nullptr);
    EXPECT_NE(manager->FindTransfer(16), nullptr);
    EXPECT_TRUE(manager->NotifySubscribers(39, TransferManager::kEventRead));
}

}  // namespace
