// The oscilloscope's windows of this step, offscreen: the "Custom Preset
// Options" dialog (its template, a name of at most 10 characters, Cancel
// changing nothing), the channel list control's rows as channels come and
// go, and the program's three preset records holding the saved channels.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/ScopeResources.h"
#include "app/scope/ChannelListCtrl.h"
#include "app/scope/CustomPresetOptions.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeTables.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace {

using namespace kv_resources;

// Checks the scope's small windows and its preset records without a screen or a person at the
// keyboard. The fixture shares one QApplication and gives each test a scripted message box. A
// dialog test hands Run a callback that plays the user while the dialog is modal, then reads the
// dialog's getters once it has closed. The list test works on a real control under a bare host
// window, and the last test changes the process-wide preset records and puts them back.
class ScopeWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for as long as it lives, so all three are
        // static; locals would dangle after this function returns.
        static int argc = 1;
        static char name[] = "test_app_scope_windows";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused. It is not
        // deleted here, because later suites may still need it.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override
    {
        // The fixture keeps its own pointer so that a test can read ShownBoxes() after the code
        // has run.
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
    }
    void TearDown() override
    {
        // The driver is static and outlives the test, while the last callback may have captured
        // the test's locals by reference, so it must be dropped here.
        CDialog::SetModalDriver({});
        SetMessageBoxService(nullptr);
    }
    // Installs the callback first, because DoModal does not return until the dialog is closed; the
    // callback therefore has to end with a button that closes it. The result is that button's id.
    static INT_PTR Run(CDialog& dialog, const std::function<void(CDialog&)>& drive)
    {
        CDialog::SetModalDriver(drive);
        return dialog.DoModal();
    }
    static void Click(CDialog& dialog, int id) { dialog.GetDlgItemAs<CButton>(id)->Click(); }

    std::shared_ptr<ScriptedMessageBox> boxes;
};

TEST_F(ScopeWindowsTest, TheDialogLoadsByDefaultAndSavesUnderANameOfAtMostTenCharacters)
{
    // The template has to be registered before FindDialog can return it.
    EnsureScopeResources();
    const DlgTemplate* tpl = CResourceTable::Instance().FindDialog(IDD_CUSTOM_PRESET_OPTIONS);
    ASSERT_NE(tpl, nullptr);
    EXPECT_STREQ(tpl->caption, "Custom Preset Options");
    EXPECT_EQ(tpl->cx, 186);
    EXPECT_EQ(tpl->cy, 82);

    // OK as it opens: load, the name unchanged.
    CCustomPresetOptions load;
    load.SetPresetName("Current");
    EXPECT_EQ(Run(load,
                  [](CDialog& d) {
                      EXPECT_EQ(d.GetDlgItemText(IDC_PRESET_NAME), "Current");
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_PRESET_LOAD), 1u);
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_PRESET_SAVE), 0u);
                      Click(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(load.GetChoice(), CCustomPresetOptions::kLoad);
    EXPECT_EQ(load.GetPresetName(), "Current");

    // The name box takes ten characters and no more; what it holds is the
    // new name.
    CCustomPresetOptions save;
    save.SetPresetName("Velocity");
    std::string shown;
    EXPECT_EQ(Run(save,
                  [&](CDialog& d) {
                      d.CheckDlgButton(IDC_PRESET_SAVE, 1);
                      // Eleven characters with the blank, so the final "r" is cut and "Eleven cha"
                      // stays.
                      d.SetDlgItemText(IDC_PRESET_NAME, "Eleven char");
                      // Read while the dialog is still open, to tell a limit in the box itself
                      // from one applied on OK.
                      shown = d.GetDlgItemText(IDC_PRESET_NAME);
                      Click(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(shown, "Eleven cha");
    EXPECT_EQ(save.GetChoice(), CCustomPresetOptions::kSave);
    EXPECT_EQ(save.GetPresetName(), "Eleven cha");
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // Cancel changes nothing.
    CCustomPresetOptions cancel;
    cancel.SetPresetName("Position");
    EXPECT_EQ(Run(cancel,
                  [](CDialog& d) {
                      // Both the choice and the name are altered before Cancel, so either one
                      // leaking into the results would show below.
                      d.CheckDlgButton(IDC_PRESET_SAVE, 1);
                      d.SetDlgItemText(IDC_PRESET_NAME, "Other");
                      Click(d, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(cancel.GetPresetName(), "Position");
    EXPECT_EQ(cancel.GetChoice(), CCustomPresetOptions::kLoad);
}

// A host without controls of its own; it only gives the list control a parent window.
constexpr DlgTemplate kHost{9401, "Host", 0, 0, 300, 200, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

TEST_F(ScopeWindowsTest, TheListControlShowsEveryChannelsRow)
{
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(kHost));
    CChannelListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 150), &host, 3000));
    for (const char* heading : {"Channel", "Signal", "Units / Div", "Offset"})
        list.InsertColumn(list.GetColumnCount(), heading);

    ScopeSignalMap table;
    for (int32_t id : {1, 2, 3}) {
        table[id].name = "Signal " + std::to_string(id);
        // The step of 5 and the unit make up the third column, "5  Volts".
        table[id].scale.SetUnit("Volts", 5, ' ');
        // Gives each row its own offset: signal 2 gets 0.5 * 2, shown as "1.0000  Volts".
        table[id].offset = 0.5 * id;
    }
    list.AddChannel(*table.find(1));
    list.AddChannel(*table.find(2));
    list.AddChannel(*table.find(3));
    ASSERT_EQ(list.GetItemCount(), 3);
    // Column 0 holds the row's position counted from 1, not the signal id; the two agree only
    // until a row is removed.
    EXPECT_EQ(list.GetItemText(1, 0), "2");
    EXPECT_EQ(list.GetItemText(1, 1), "Signal 2");
    EXPECT_EQ(list.GetItemText(1, 2), "5  Volts");
    EXPECT_EQ(list.GetItemText(1, 3), "1.0000  Volts");
    // The image index also follows the position: row 2 has image 3.
    EXPECT_EQ(list.GetItemImage(2, 0), 3);

    // Rows below the removed one move up and are renumbered, so signal 2 now shows "1" and the
    // last row's image drops from 3 to 2.
    list.RemoveChannel(0);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), "1");
    EXPECT_EQ(list.GetItemText(0, 1), "Signal 2");
    EXPECT_EQ(list.GetItemImage(1, 0), 2);
    list.GetChannelAt(0)->scale.StepUp();
    // One step up the ladder from 5 is 10; the row's text is renewed by this call after the scale
    // has changed.
    list.RefreshStepText(0);
    EXPECT_EQ(list.GetItemText(0, 2), "10  Volts");
    host.DestroyWindow();
}

TEST_F(ScopeWindowsTest, TheProgramsPresetRecordsHoldTheSavedChannels)
{
    ScopeSignalMap table;
    // The two default signals of each of the three presets: 75 and 76, 1 and 3, 48 and 50.
    for (int32_t id : {1, 3, 48, 50, 75, 76}) {
        table[id].name = "Signal " + std::to_string(id);
        table[id].scale.SetUnit("Amps", 1, ' ');
    }
    std::array<ScopePreset, ScopePresetCount>& presets = ScopePresets();
    // A full copy, since the reference above writes straight into the program's records.
    const std::array<ScopePreset, ScopePresetCount> before = presets;
    // Also a reference, so the fill below sets the program's own flag.
    bool& filled = kv_scope::ScopePresetChannelsFilled();
    ASSERT_FALSE(filled) << "nothing filled the presets yet in this run";
    kv_scope::FillDefaultPresetChannels({&presets[0], &presets[1], &presets[2]}, table, filled);
    EXPECT_TRUE(kv_scope::ScopePresetChannelsFilled());
    EXPECT_EQ(presets[0].channels.size(), 2u);
    EXPECT_EQ(presets[2].channels[0].name, "Signal 48");

    ScopeChannelList list;
    list.AddChannel(*table.find(76));
    // True because "Mine" differs from the old name passed as third argument; the two default
    // channels give way to signal 76 alone.
    EXPECT_TRUE(kv_scope::SavePreset(presets[0], "Mine", presets[0].name, {}, list));
    EXPECT_EQ(ScopePresets()[0].name, "Mine");
    EXPECT_EQ(ScopePresets()[0].signalIds, std::vector<int32_t>{76});
    ASSERT_EQ(ScopePresets()[0].channels.size(), 1u);
    EXPECT_EQ(ScopePresets()[0].channels[0].name, "Signal 76");
    // Records and flag go back together, or a later test in this process would find the presets
    // already filled.
    presets = before;
    filled = false;
}

}  // namespace
