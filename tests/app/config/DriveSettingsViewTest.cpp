// The Drive Settings page offscreen in a main frame, on the real drive models
// over the fake server: the conflicts that refuse switching the second
// configuration or gain set off, the PowerLink protocol, the name's limits,
// and an apply that stops at a refused write and stays pending.

#include <gtest/gtest.h>

#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "app/config/DriveSettingsView.h"
#include "app/model/CANOpenSettings.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/NetworkSection.h"
#include "app/model/NetworkSettings.h"
#include "app/model/SoftwareSection.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/UserParameterSettings.h"
#include "app/resources/DriveSettingsResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/ResourceTable.h"

namespace config_test {
namespace {

using namespace kv_resources;
using frame_test::TestChildFrame;
using frame_test::TestDoc;

// Drives the settings page as a user would, by setting controls and sending their notifications,
// then checks the validation boxes, the two models and the calls that reached the fake server.
// Model 0 holds the drive's side and model 1 the side being edited. The fixture makes the fake
// remember values that are set, so a transfer that reads back after writing sees its own value.
// Each test prepares models and connection before it opens the view.
constexpr UINT kViewId = 649;
// The text after the newline is the title part; no test here reads it.
constexpr StringEntry kStrings[] = {{kViewId, "\nVelocity Feedback"}};

class DriveSettingsTest : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        // These transfers are created up front, so they are there when the page is opened and
        // applied.
        for (int cls : {5, 9, 13, 27, 39, 44})
            services.GetTransferManager()->EnsureTransfer(cls);
        // Needs the fake to exist, so it comes after Start(), and it must be in place before a
        // test applies anything.
        HoldSetValues();
        m_previous = SetEditingServices(&services);
        CResourceTable::Instance().AddStrings(kStrings);
        app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                  RUNTIME_CLASS(CDriveSettingsView)));
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetEditingServices(m_previous);
        Stop();
    }

    // The fake's parameter image: what is set is what the drive answers
    // afterwards (a transfer reads back what it wrote).
    void HoldSetValues()
    {
        // The handler works on the recorded call text. For "(2359339,1)" the number after the
        // parenthesis is the parameter code and the one after the comma the value; std::stoll
        // stops at the first character that is not a digit, so the comma and closing parenthesis
        // need no trimming.
        fake->OnCall("SetParameterValueInt", [this](const FakePellix::Call& call) {
            const std::size_t open = call.text.find('(');
            const std::size_t comma = call.text.find(',');
            FakePellix::Answer answer;
            answer.value = std::stoll(call.text.substr(comma + 1));
            // The answer is stored under the parameter code, so setting one parameter does not
            // alter what the others return.
            fake->SetAnswer("GetParameterValueInt", std::stoll(call.text.substr(open + 1)), answer);
        });
        fake->OnCall("SetParameterString", [this](const FakePellix::Call& call) {
            const std::size_t open = call.text.find('(');
            const std::size_t quote = call.text.find('"');
            // Searching from the end finds the closing quote even when the text itself contains
            // quotes.
            const std::size_t last = call.text.rfind('"');
            FakePellix::Answer answer;
            const QString text = QString::fromUtf8(call.text.substr(quote + 1, last - quote - 1).c_str());
            // The call text is read as UTF-8, but the answer is held as UTF-16, hence the way
            // through QString.
            answer.text = text.toStdU16String();
            fake->SetAnswer("GetParameterString", std::stoll(call.text.substr(open + 1)), answer);
        });
    }
    // Takes the model index: 0 for the drive's side, 1 for the edited side.
    qvx_drive::DriveConfigurationSettings& Settings(int model)
    {
        return Model(model).GetControl().GetDriveConfiguration();
    }
    // Both models alike.
    void SecondConfiguration(bool on)
    {
        for (int model : {0, 1})
            Settings(model).SetSecondConfigurationEnabled(on);
    }
    void SecondGainSet(bool on)
    {
        for (int model : {0, 1})
            Settings(model).SetSecondGainSetEnabled(on);
    }
    void NetworkKind(int kind)
    {
        // Sets the kind the firmware reports, which decides what the page offers. The protocol
        // chosen in the network settings is a separate value, reached through GetNetwork().
        for (int model : {0, 1})
            Model(model).GetControlBoard().GetFirmware().SetNetworkKind(kind);
    }
    // Sets the connection status and the active mode independently. A test can thus be offline
    // while configuration 1 is given as active, which shows that the mode does not count without a
    // connection.
    void Connected(bool connected, int loopConfiguration = 0, int gainSet = 0)
    {
        fake->SetResult("GetConnectionStatus", connected ? 1 : 0);
        // Value-initialised, so the fields not set below are zero.
        ActiveDriveMode mode{};
        mode.LoopConfiguration = LoopConfigurations(loopConfiguration);
        mode.GainSet = ActiveConfigurationStatuses(gainSet);
        FakePellix::Answer answer;
        answer.result = 1;
        // The answer is the raw image of the structure, so its size must be that of
        // ActiveDriveMode before memcpy fills it.
        answer.bytes.resize(sizeof mode);
        std::memcpy(answer.bytes.data(), &mode, sizeof mode);
        fake->SetAnswer("GetActiveDriveMode", answer);
    }
    CDriveSettingsView* OpenView()
    {
        CDocument* doc = Open(kViewId);
        auto* view = doc != nullptr ? dynamic_cast<CDriveSettingsView*>(doc->GetFirstView()) : nullptr;
        // Lets queued messages run, so the page is settled before a test touches its controls.
        Pump();
        return view;
    }
    static void Click(CWnd* view, int id, bool on)
    {
        auto* button = view->GetDlgItemAs<CButton>(id);
        // A failed assertion leaves only this helper, not the calling test, which would carry on
        // with the button unchanged.
        ASSERT_NE(button, nullptr);
        // The check mark is set first because SetCheck sends no click; the WM_COMMAND that follows
        // is what tells the view about it.
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    static std::vector<std::string> Items(CWnd* view)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(IDC_DS_PROTOCOL);
        std::vector<std::string> items;
        // A missing combo box gives an empty list, so the comparison fails rather than crashes.
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
            items.push_back(combo->GetLBText(i));
        return items;
    }
    // Tests compare this with an earlier count, so boxes shown before the step under test do not
    // matter.
    std::size_t BoxCount() const { return boxes->ShownBoxes().size(); }

private:
    IEditingServices* m_previous = nullptr;
};

TEST_F(DriveSettingsTest, SwitchingTheSecondConfigurationOrGainSetOffIsCheckedAgainstTheDrive)
{
    struct Row {
        const char* name;
        bool connected;
        int activeConfiguration;
        int activeGainSet;
        int startConfiguration;
        int configuration0GainSet;
        int control;  // the box switched off
        const char* text;
        const char* caption;
    };
    // Each refusal has a counterpart that passes. Configuration 1 as the start configuration is
    // refused offline, while start configuration 0 passes even though configuration 1 is named as
    // active, because nothing is connected. For the gain set, both being active on the drive and
    // being used by configuration 0 refuse the change; with 0 in both places it passes.
    const Row rows[] = {
        {"offline, starts with configuration 1", false, 1, 0, 1, 0, IDC_DS_SECOND_CONFIGURATION,
         "Drive is set to use Configuration 1 on startup.", "Configuration Conflict"},
        {"offline, starts with configuration 0", false, 1, 0, 0, 0, IDC_DS_SECOND_CONFIGURATION, nullptr, nullptr},
        {"connected, configuration 1 active", true, 1, 0, 0, 0, IDC_DS_SECOND_CONFIGURATION,
         "Configuration 0 must be activated before this change can be made.", "Status Conflict"},
        {"connected, gain set 1 active", true, 0, 1, 0, 0, IDC_DS_SECOND_GAIN_SET,
         "Gain Set 0 must be activated before this change can be made.", "Status Conflict"},
        {"configuration 0 uses gain set 1", true, 0, 0, 0, 1, IDC_DS_SECOND_GAIN_SET,
         "Gain Set 1 is used in a configuration.", "Configuration Conflict"},
        {"gain set 0 everywhere", true, 0, 0, 0, 0, IDC_DS_SECOND_GAIN_SET, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The models live on from row to row, so both options and the values below are set afresh
        // each time; otherwise one row's conflict would leak into the next.
        SecondConfiguration(true);
        SecondGainSet(true);
        // The start configuration and the gain set are put into model 0 before the view opens.
        Model(0).GetControl().GetStartupOptions().SetStartConfiguration(row.startConfiguration);
        Settings(0).GetConfiguration(0)->SetGainSet(row.configuration0GainSet);
        Connected(row.connected, row.activeConfiguration, row.activeGainSet);
        CDriveSettingsView* view = OpenView();
        ASSERT_NE(view, nullptr);
        // Clears the box named by the row. This only makes the page modified; the conflict is
        // found by IsDataValid.
        Click(view, row.control, false);
        EXPECT_TRUE(view->IsModified());
        // Counted anew in each row, so a box from closing an earlier view is not taken for a
        // conflict.
        const std::size_t before = BoxCount();
        // A row without text must be valid and silent; a row with text must be refused with
        // exactly one box.
        EXPECT_EQ(view->IsDataValid(), row.text == nullptr);
        if (row.text != nullptr) {
            ASSERT_EQ(BoxCount(), before + 1);
            EXPECT_EQ(boxes->ShownBoxes().back().text, row.text);
            EXPECT_EQ(boxes->ShownBoxes().back().caption, row.caption);
            EXPECT_EQ(boxes->ShownBoxes().back().type, UINT(MB_OK | MB_ICONWARNING));
        } else {
            EXPECT_EQ(BoxCount(), before);
        }
        // The view is closed before the next row, which opens a new one on the freshly prepared
        // models.
        view->GetParentFrame()->SendMessage(WM_CLOSE);
        Pump();
    }
}

TEST_F(DriveSettingsTest, APowerLinkDriveOffersTheProtocolAndModbusUnsetsTheCANopenValue)
{
    NetworkKind(4);
    // Starts at 5, a value other than 255, so the Modbus row can show that the apply really
    // changes it.
    Model(1).GetNetwork().GetCANOpen().SetInitialMode(5);
    Model(1).GetNetwork().GetNetwork().SetKind(4);
    // Both models start with protocol 4, so the page has no protocol change pending when it opens.
    Model(0).GetNetwork().GetNetwork().SetKind(4);
    CDriveSettingsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> items{"Ethernet", "Ethernet PowerLink", "Modbus"};
    // Called on top of the opening itself: the kind in parentheses must appear once and the items
    // must not be added twice.
    view->Refresh();
    EXPECT_EQ(view->GetDlgItemText(IDC_DS_NETWORK_MODE), "Network Mode (PowerLink)");
    EXPECT_EQ(Items(view), items);
    EXPECT_TRUE(view->GetDlgItem(IDC_DS_PROTOCOL)->IsWindowVisible());
    auto* combo = view->GetDlgItemAs<CComboBox>(IDC_DS_PROTOCOL);
    // Index 1 is "Ethernet PowerLink", the entry that matches protocol 4.
    EXPECT_EQ(combo->GetCurSel(), 1);

    struct Row {
        const char* item;
        int protocol;
        int canOpen;
    };
    // The rows run on the same view and build on each other: Modbus takes the protocol from 4 to 7
    // and the CANopen value from 5 to 255, then PowerLink brings the protocol back to 4 and leaves
    // 255 alone.
    for (const Row& row : {Row{"Modbus", 7, 255}, Row{"Ethernet PowerLink", 4, 255}}) {
        SCOPED_TRACE(row.item);
        if (row.protocol == 4)
            Model(1).GetNetwork().GetCANOpen().SetInitialMode(255);
        // Choosing an entry from code raises no CBN_SELCHANGE, so the notification is sent by hand
        // below.
        combo->SetCurSel(combo->FindStringExact(-1, row.item));
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DS_PROTOCOL, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        view->ValidateAndApply();
        EXPECT_TRUE(view->LastApplySucceeded());
        EXPECT_EQ(Model(1).GetNetwork().GetNetwork().GetKind(), row.protocol);
        EXPECT_EQ(Model(1).GetNetwork().GetCANOpen().GetInitialMode(), row.canOpen);
        // The page must be free of pending changes here, so that the next row starts from an
        // applied state.
        EXPECT_FALSE(view->IsModified());
    }
    // A second refresh leaves the texts as the first made them.
    view->Refresh();
    EXPECT_EQ(view->GetDlgItemText(IDC_DS_NETWORK_MODE), "Network Mode (PowerLink)");
    EXPECT_EQ(Items(view), items);

    // Other kinds: the protocol is hidden; without a network the operation
    // group is hidden too.
    struct Kind {
        int kind;
        const char* radio;
        bool operation;
    };
    for (const Kind& k :
         {Kind{1, "Network Mode (CANopen)", true}, Kind{6, "Network Mode (EtherCAT)", true}, Kind{0, nullptr, false}}) {
        SCOPED_TRACE(k.kind);
        // Changed while the view is open, so Refresh alone has to rework the texts and the
        // visibility.
        NetworkKind(k.kind);
        view->Refresh();
        EXPECT_FALSE(view->GetDlgItem(IDC_DS_PROTOCOL)->IsWindowVisible());
        // IsWindowVisible gives a BOOL, in which any nonzero value means true; comparing with
        // FALSE turns it into a bool that can be matched with the table.
        EXPECT_EQ(view->GetDlgItem(IDC_DS_NETWORK_MODE)->IsWindowVisible() != FALSE, k.operation);
        // Kind 0 hides the control, so its text is left unchecked.
        if (k.radio != nullptr) {
            EXPECT_EQ(view->GetDlgItemText(IDC_DS_NETWORK_MODE), k.radio);
        }
    }
}

TEST_F(DriveSettingsTest, ANameTooLongOrOutsideWindows1252IsRefusedAndTheModelKeepsTheOldName)
{
    // Set before the view opens, so the edit starts with this name, which is also what the first
    // refused row must leave in the model.
    Model(1).GetSoftware().GetUserParameters().SetDriveName("Axis 1");
    CDriveSettingsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(IDC_DS_NAME), "Axis 1");
    struct Row {
        std::string text;
        bool accepted;
    };
    // The edit takes at most 32 characters; what it holds beyond Windows-1252
    // is refused.
    view->SetDlgItemText(IDC_DS_NAME, std::string(33, 'x'));
    // The 33rd character is cut by the edit itself, so an overlong name never gets as far as the
    // apply.
    EXPECT_EQ(view->GetDlgItemText(IDC_DS_NAME), std::string(32, 'x'));
    // Refused and accepted names alternate. The 32-character row stands at the limit, and the last
    // row shows that characters outside ASCII pass as long as Windows-1252 has them.
    const Row rows[] = {
        {"Achse \xE2\x82\xAC\xE2\x98\x83", false},  // the euro sign is in Windows-1252, the snowman not
        {std::string(32, 'x'), true},
        {"\xF0\x9F\x98\x80", false},  // beyond the basic plane
        {"Achse \xC3\xBC \xE2\x82\xAC", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Read in each row, because an accepted name becomes the old one: the first row must keep
        // "Axis 1", the third the 32 letters x.
        const std::string before = Model(1).GetSoftware().GetUserParameters().GetDriveName();
        const std::size_t boxesBefore = BoxCount();
        view->SetDlgItemText(IDC_DS_NAME, row.text);
        view->ValidateAndApply();
        if (row.accepted) {
            EXPECT_EQ(BoxCount(), boxesBefore);
            // The model holds Windows-1252 bytes and the table UTF-8. The letter \xC3\xBC is one
            // byte in the first and two in the second, so the name is converted before the
            // comparison.
            EXPECT_EQ(Cp1252ToQString(Model(1).GetSoftware().GetUserParameters().GetDriveName()).toStdString(),
                      row.text);
        } else {
            EXPECT_EQ(BoxCount(), boxesBefore + 1) << boxes->ShownBoxes().back().text;
            EXPECT_EQ(Model(1).GetSoftware().GetUserParameters().GetDriveName(), before);
        }
    }
}

TEST_F(DriveSettingsTest, ARefusedNameWriteStopsTheApplyAndLeavesThePagePending)
{
    // Off in both models, so switching it on below is a real change and its parameter would have
    // to be written.
    SecondGainSet(false);
    CDriveSettingsView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->SetDlgItemText(IDC_DS_NAME, "New Name");
    // The second pending change besides the name; it is the one that must not be written once the
    // name is refused.
    Click(view, IDC_DS_SECOND_GAIN_SET, true);
    ASSERT_TRUE(view->IsModified());
    // The drive refuses every write it is sent (the name's); the server's
    // image still takes values.
    fake->SetResult("WriteParameterToDrive", 0);
    // Plain and verified writes are both refused, so the result does not depend on which of them
    // the name uses.
    fake->SetResult("WriteParameterVerifiedToDrive", 0);
    // Forgets the calls made while opening, so the search below sees only those of the apply.
    fake->ClearCalls();
    const std::size_t before = BoxCount();
    view->ValidateAndApply();
    Pump();
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_TRUE(view->IsModified()) << "the page stays pending";
    ASSERT_EQ(BoxCount(), before + 1) << "a failed write is told once";
    EXPECT_NE(boxes->ShownBoxes().back().text.find("could not be written to the drive."), std::string::npos)
        << boxes->ShownBoxes().back().text;
    // Nothing of the configuration was written after the refused name.
    for (const std::string& call : fake->CallTexts({"SetParameterValueInt"}))
        EXPECT_EQ(call.find("(2359339"), std::string::npos) << call;  // 0x24002B
    // Model 0 stands for the drive, so it must not take over a setting that was never written.
    EXPECT_FALSE(Settings(0).IsSecondGainSetEnabled());

    // Accepted again: the apply goes through.
    fake->RestoreDefaults();
    // Nothing is entered again: the page still holds the name and the gain set change from before
    // the refusal, and this apply carries both.
    view->ValidateAndApply();
    Pump();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsModified());
    // The count is still the one from the refused apply, so success adds no box.
    EXPECT_EQ(BoxCount(), before + 1);
}

}  // namespace
}  // namespace config_test
