// The channel panes offscreen, each over its real channel editor behind the
// adapter and the fake server: templates and controls, the read-only form,
// what each change tells the connect dialog, the USB device list, the
// motion-network controller mode, key releases, refused addresses and the
// automatic detection.

#include "ChannelFixture.h"

#include <QTest>
#include <functional>

#include "app/connection/CANChannelEditor.h"
#include "app/connection/EthernetChannelEditor.h"
#include "app/connection/EthernetChannelPane.h"
#include "app/connection/RS232ChannelEditor.h"
#include "app/connection/ScanForAmpDialog.h"
#include "app/connection/SerialChannelPane.h"
#include "app/connection/SynqNetChannelEditor.h"
#include "app/connection/SynqNetChannelPane.h"
#include "app/connection/USBChannelEditor.h"
#include "app/connection/USBChannelPane.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/resources/ChannelResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/app/connection/scan/ScanDriveTable.h"

namespace {

using namespace kv_resources;

// Drives the pane classes as real child windows of a small host dialog and compares three places
// after each step: the controls, the channel descriptor behind the editor, and the host's records.
// SetUp registers and opens the host; apart from the template test, a test then binds an editor to
// one of the fixture's descriptors and calls Show, which opens the editor before the pane is
// created over it. The helpers play the user, partly with Qt key events and partly by sending the
// WM_COMMAND a control would send. Setting changes reach the host as posted messages, so tests
// wait for them, and give a message that must not come time to arrive.
constexpr UINT kHostTemplate = 9310;
// The host's only control. It lies outside the pane, which gives the focus somewhere to go when an
// edit has to commit.
constexpr int kOther = 9311;

constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(kOther, 4, 4, 60, 14, ES_AUTOHSCROLL | WS_TABSTOP),
};
// At 170 by 140 dialog units the host is larger than the 148 by 111 of a pane. The style has no
// WS_VISIBLE, so SetUp shows it explicitly.
constexpr DlgTemplate kHost{kHostTemplate, "Connect", 0, 0, 170, 140, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8,
                            kHostControls};

// The connect dialog as the panes see it: it counts the setting changes
// posted to it and the key releases that pass it.
class RecordingHost : public CDialog {
public:
    RecordingHost() : CDialog(kHostTemplate) {}
    // Records first and then hands every message on, so the host still behaves as an ordinary
    // dialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHANNEL_SETTING_CHANGED)
            settingChanges.push_back({wParam, lParam});
        // Counts releases delivered to the host's own window procedure. A release that only passes
        // PreTranslateMessage on its way to a control does not count here, which lets a test tell
        // the two routes apart.
        if (message == WM_KEYUP)
            ++keyUpsSent;
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Sees a key release aimed at a control inside the pane before that control handles it.
    // Passing it to the base afterwards keeps normal dispatch going.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYUP)
            keyUps.push_back(msg->wParam);
        return CDialog::PreTranslateMessage(msg);
    }
    // wParam and lParam of each change, in order of arrival.
    std::vector<std::pair<WPARAM, LPARAM>> settingChanges;
    std::vector<WPARAM> keyUps;
    int keyUpsSent = 0;
};

// Message boxes recorded instead of shown.
class RecordingBoxes : public IMessageBoxService {
public:
    // Answers IDOK at once, so the caller goes on as if the user had closed the box. Only the text
    // is kept.
    int Show(CWnd*, const std::string& text, const std::string&, UINT) override
    {
        texts.push_back(text);
        return IDOK;
    }
    std::vector<std::string> texts;
};

// The RS-232 editor, recording the order of the user's changes.
class RecordingRs232Editor : public RS232ChannelEditor {
public:
    // Records before calling the base, so a change the editor refuses is listed as well. The entry
    // reads like the call, for example "SetInt(0,17)", and the base's result goes back unchanged.
    bool SetInt(int field, int value) override
    {
        sets.push_back("SetInt(" + std::to_string(field) + "," + std::to_string(value) + ")");
        return RS232ChannelEditor::SetInt(field, value);
    }
    bool SetString(int field, const std::string& text) override
    {
        sets.push_back("SetString(" + std::to_string(field) + "," + text + ")");
        return RS232ChannelEditor::SetString(field, text);
    }
    bool SetEnum(int field, int value) override
    {
        sets.push_back("SetEnum(" + std::to_string(field) + "," + std::to_string(value) + ")");
        return RS232ChannelEditor::SetEnum(field, value);
    }
    std::vector<std::string> sets;
};

// Adds one host dialog and at most one pane to the channel fixture. The pane is made with new by
// the test and owned by the fixture once Show has taken it.
class ChannelPaneTest : public channel_test::ChannelFixture {
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // Must come before Create, which finds the template by its number.
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        host.ShowWindow(SW_SHOW);
        // Focus changes need an exposed and active window; without this wait and the activation,
        // Focus could run into its timeout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget(), 10000));
        host.GetWidget()->activateWindow();
    }
    void TearDown() override
    {
        // A driver installed by a test captures that test's locals by reference, so it must not
        // stay behind for a later dialog.
        CDialog::SetModalDriver({});
        // Null when the test showed no pane or has already deleted its own.
        if (pane != nullptr) {
            pane->DestroyWindow();
            delete pane;
            pane = nullptr;
        }
        // The host goes after the pane, because it is the pane's parent window, and before the
        // base fixture.
        host.DestroyWindow();
        ChannelFixture::TearDown();
    }

    // Opens the editor and shows its pane in the host.
    void Show(ChannelEditor& editor, CChannelPane* made, bool readOnly = false)
    {
        // The editor is opened first so that the pane comes up with loaded values. A failed ASSERT
        // here leaves only Show, not the calling test.
        ASSERT_TRUE(editor.Open());
        pane = made;
        // Read-only state and editor are both set before CreatePane, so the form is built for them
        // from the start.
        pane->SetReadOnly(readOnly);
        pane->SetEditor(&editor);
        editor.SetWindow(pane);
        ASSERT_TRUE(pane->CreatePane(&host));
        pane->ShowWindow(SW_SHOW);
        // One pass of the event loop, which delivers what was posted during creation.
        QTest::qWait(0);
    }
    // The window system may grant focus later than SetFocus returns, so this waits up to 10
    // seconds for it to arrive.
    void Focus(CWnd* control)
    {
        control->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == control; }, 10000));
    }
    // Selects the old text first, so the typed characters replace it. They arrive as real key
    // events and set off the edit's change handling, but the value is not committed until the
    // focus leaves.
    void Type(int id, const char* text)
    {
        Focus(pane->GetDlgItem(id));
        pane->GetDlgItemAs<CEdit>(id)->SetSel(0, -1);
        QTest::keyClicks(pane->GetDlgItem(id)->GetWidget(), text);
    }
    // Moves the focus away from the pane (the edit's kill-focus commit).
    void Leave()
    {
        Focus(host.GetDlgItem(kOther));
        QTest::qWait(0);
    }
    // Takes a zero-based index. SetCurSel alone sends no notification, so CBN_SELCHANGE is sent by
    // hand; without it the pane would not learn of the choice.
    void Select(int comboId, int index)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(comboId);
        combo->SetCurSel(index);
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        QTest::qWait(0);
    }
    // Sends only the notification and does not alter a button's check state. For a radio button
    // the test must therefore call CheckRadioButton first.
    void Click(int id)
    {
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(pane->GetDlgItem(id)->GetSafeHwnd()));
        QTest::qWait(0);
    }
    // A control counts as visible only while its parents are visible too, so this needs the pane
    // and host shown. The id must exist in the pane.
    bool Visible(int id) { return pane->GetDlgItem(id)->IsWindowVisible() != FALSE; }
    bool Enabled(int id) { return pane->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    RecordingHost host;
    CChannelPane* pane = nullptr;
};

// Checks the templates through the base pane class without any editor, so the texts compared are
// those of the resource itself.
TEST_F(ChannelPaneTest, EachTemplateIsAChildDialogOfItsSizeWithItsControls)
{
    EnsureChannelResources();
    struct Case {
        UINT id;
        std::vector<std::pair<int, std::string>> controls;  // id, text ("" for edits and combos)
    };
    const std::vector<Case> cases{
        {IDD_SERIAL_CHANNEL_PANE,
         {{3013, "Drive Address:"},
          {1182, ""},
          {3012, "Serial Port:"},
          {3014, ""},
          {3011, "Baud Rate:"},
          {3015, ""},
          {3020, "kbit/s"},
          {3545, "Restore Defaults"},
          {1195, "Auto Detect..."}}},
        {IDD_CAN_CHANNEL_PANE,
         {{3013, "Node-ID:"},
          {1182, ""},
          {3012, "Channel:"},
          {3014, ""},
          {3011, "Bus Speed:"},
          {3015, ""},
          {3020, "kbit/s"},
          {3545, "Restore Defaults"}}},
        {IDD_USB_CHANNEL_PANE,
         {{3013, "Drive Address:"},
          {1182, ""},
          {3902, ""},
          {3012, "USB Device:"},
          {3014, ""},
          {3011, "Baud Rate:"},
          {3015, ""},
          {3545, "Restore Defaults"}}},
        {IDD_ETHERNET_CHANNEL_PANE,
         {{3013, "Drive Address:"}, {1182, ""}, {3021, "Ip Address:"}, {3123, ""}, {3545, "Restore Defaults"}}},
        {IDD_SYNQNET_CHANNEL_PANE,
         {{3013, "Node:"},
          {1182, ""},
          {3010, "Controller:"},
          {3016, "Local"},
          {3017, "Remote"},
          {3009, "Number"},
          {3019, ""},
          {3008, "Port"},
          {1035, ""},
          {3007, "Address"},
          {2599, ""},
          {3545, "Restore Defaults"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const DlgTemplate* t = CResourceTable::Instance().FindDialog(c.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cx, 148);
        EXPECT_EQ(t->cy, 111);
        EXPECT_EQ(t->style & WS_CHILD, WS_CHILD);
        // Equal counts make the lists complete: a control added to a template fails here until it
        // is added to the case too.
        ASSERT_EQ(t->controls.size(), c.controls.size());
        CChannelPane made(c.id, &host);
        ASSERT_TRUE(made.CreatePane(&host));
        // Converts the template's dialog units to pixels with the pane's own font, so the
        // comparison holds whatever font is in use. Equal client size also means that no border or
        // caption takes room from the pane.
        CRect units(0, 0, 148, 111);
        made.MapDialogRect(&units);
        CRect client;
        made.GetClientRect(&client);
        EXPECT_EQ(client.Width(), units.Width());
        EXPECT_EQ(client.Height(), units.Height());
        for (const auto& [id, text] : c.controls) {
            CWnd* control = made.GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            // An empty expected text skips only the text comparison; the control's existence has
            // been checked already.
            if (!text.empty()) {
                EXPECT_EQ(made.GetDlgItemText(id), text) << id;
            }
        }
        EXPECT_EQ(made.GetTemplateId(), static_cast<int>(c.id));
        made.DestroyWindow();
    }
}

// The last argument of Show opens the pane read-only, the form used for a connected drive. The
// port stays visible but locked, while the two buttons disappear.
TEST_F(ChannelPaneTest, AConnectedSerialPaneOffersOnlyAddressAndRate)
{
    RS232ChannelEditor editor;
    editor.SetChannel(&rs232);
    Show(editor, new CSerialChannelPane(IDD_SERIAL_CHANNEL_PANE, &host), true);
    EXPECT_FALSE(Visible(IDC_CHANNEL_DEFAULTS));
    EXPECT_FALSE(Visible(IDC_CHANNEL_AUTO_DETECT));
    EXPECT_FALSE(Enabled(IDC_CHANNEL_PORT));
    EXPECT_TRUE(Enabled(IDC_CHANNEL_ADDRESS));
    EXPECT_TRUE(Enabled(IDC_CHANNEL_RATE));
    // The rates of RS-232, ordered by value; the editor's rate selected.
    auto* rates = pane->GetDlgItemAs<CComboBox>(IDC_CHANNEL_RATE);
    ASSERT_EQ(rates->GetCount(), 5);
    EXPECT_EQ(rates->GetLBText(rates->GetCurSel()), "9600");
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_ADDRESS), "0");
    auto* ports = pane->GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT);
    ASSERT_EQ(ports->GetCount(), 3);
    EXPECT_EQ(ports->GetLBText(ports->GetCurSel()), "/dev/ttyS0");
}

TEST_F(ChannelPaneTest, ANewRateTellsTheDialogANewPortDoesNot)
{
    RS232ChannelEditor editor;
    editor.SetChannel(&rs232);
    Show(editor, new CSerialChannelPane(IDD_SERIAL_CHANNEL_PANE, &host));
    EXPECT_TRUE(Visible(IDC_CHANNEL_DEFAULTS));
    EXPECT_TRUE(Visible(IDC_CHANNEL_AUTO_DETECT));
    EXPECT_TRUE(Enabled(IDC_CHANNEL_PORT));

    // Index 2 is the third listed port. The choice reaches the descriptor at once, yet nothing is
    // posted to the dialog.
    Select(IDC_CHANNEL_PORT, 2);
    EXPECT_EQ(rs232.GetPortName(), "/dev/pts/7");
    EXPECT_TRUE(host.settingChanges.empty());

    // The rates are ordered by value, so index 3 is the fourth of five, 57600.
    Select(IDC_CHANNEL_RATE, 3);
    EXPECT_EQ(rs232.GetBaudRate(), 57600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.settingChanges.empty(); }, 10000));
    // Exactly one message with both parameters zero. One caused by the earlier port change would
    // stand in front of it and fail the comparison.
    EXPECT_EQ(host.settingChanges, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}));
}

TEST_F(ChannelPaneTest, AnAddressCommitTellsTheDialogOnlyWhenTheAddressChanged)
{
    CANChannelEditor editor;
    editor.SetChannel(&can);
    // Both values must be held before Show opens the editor, which reads them: 4 turns up as the
    // node address and 250 as the selected speed.
    Hold(0x460000, 4);
    Hold(0x460001, 250);
    Show(editor, new CSerialChannelPane(IDD_CAN_CHANNEL_PANE, &host));
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_ADDRESS), "4");
    auto* rates = pane->GetDlgItemAs<CComboBox>(IDC_CHANNEL_RATE);
    EXPECT_EQ(rates->GetLBText(rates->GetCurSel()), "250");

    // Types the value already there. The edit still loses the focus and commits, but 4 against 4
    // is no change.
    Type(IDC_CHANNEL_ADDRESS, "4");
    Leave();
    // Gives a wrongly posted message time to arrive; checking for an empty list at once could pass
    // too early.
    QTest::qWait(20);
    EXPECT_TRUE(host.settingChanges.empty());

    Type(IDC_CHANNEL_ADDRESS, "9");
    Leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.settingChanges.size() == 1; }, 10000));
    EXPECT_EQ(editor.GetDriveAddress(), 9);

    // "Restore Defaults": the kind's defaults shown.
    Click(IDC_CHANNEL_DEFAULTS);
    // The defaults replace both edited values: the address goes from 9 to 1 and the speed from 250
    // to 1000.
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_ADDRESS), "1");
    EXPECT_EQ(rates->GetLBText(rates->GetCurSel()), "1000");
}

TEST_F(ChannelPaneTest, TypingAUsbAddressForgetsTheDevicesUntilTheNextSearch)
{
    USBChannelEditor editor;
    editor.SetChannel(&usb);
    // The name and the device index are set before opening, so the list starts with that one
    // device and no search.
    HoldText(0x230011, "Axis 7");
    usb.SetDeviceIndex(3);
    Show(editor, new CUSBChannelPane(&host));
    auto* devices = pane->GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT);
    ASSERT_EQ(devices->GetCount(), 1);
    EXPECT_EQ(devices->GetLBText(0), "Axis 7");

    // No drive answers at another address.
    FakePellix::Answer silent;
    fake->SetAnswer("ReadParameterVerifiedFromDrive", 0, silent);
    // Typing is enough to empty the list and reset the index to 0; the focus is still in the edit
    // and nothing has been committed.
    Type(IDC_CHANNEL_ADDRESS, "12");
    EXPECT_EQ(devices->GetCount(), 0);
    EXPECT_EQ(usb.GetDeviceIndex(), 0);
    // The commit takes 12, as no drive answers there, and does not search by itself, so the list
    // stays empty.
    Leave();
    EXPECT_EQ(editor.GetDriveAddress(), 12);
    EXPECT_EQ(devices->GetCount(), 0);

    // Typing set the index to 0, so 3 is put back before the search. Afterwards the single device
    // is listed and selected, and the index is still 3.
    usb.SetDeviceIndex(3);
    Click(IDC_CHANNEL_USB_SEARCH);
    ASSERT_EQ(devices->GetCount(), 1);
    EXPECT_EQ(devices->GetCurSel(), 0);
    EXPECT_EQ(devices->GetLBText(0), "Axis 7");
    EXPECT_EQ(usb.GetDeviceIndex(), 3);
}

TEST_F(ChannelPaneTest, ARefusedUsbAddressIsShownAsAnInputErrorAndTheOldAddressComesBack)
{
    USBChannelEditor editor;
    editor.SetChannel(&usb);
    Hold(0, 63);
    Show(editor, new CUSBChannelPane(&host));
    // Drops whatever opening the pane posted, so the last check concerns the refused address
    // alone.
    host.settingChanges.clear();
    // A drive answers at 5; the refusal keeps the focus in the edit.
    Type(IDC_CHANNEL_ADDRESS, "5");
    // Leave would fail here: it waits for the other edit to get the focus, but the refusal keeps
    // the focus in the address edit.
    host.GetDlgItem(kOther)->SetFocus();
    QTest::qWait(0);
    const CWnd::BalloonTip& balloon = pane->GetDlgItem(IDC_CHANNEL_ADDRESS)->GetBalloonTip();
    EXPECT_TRUE(balloon.visible);
    EXPECT_EQ(balloon.title, "Input Error");
    EXPECT_EQ(balloon.text, USBChannelEditor::kAddressInUse);
    // Both the edit and the editor are back at 63, so the 5 survives nowhere.
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_ADDRESS), "63");
    EXPECT_EQ(editor.GetDriveAddress(), 63);
    QTest::qWait(20);
    EXPECT_TRUE(host.settingChanges.empty());
}

TEST_F(ChannelPaneTest, TheUsbRateIsOfferedOnlyInTheEngineeringMode)
{
    // Two rounds: outside the mode the pane is read-only, inside it is writable, which is why Show
    // gets the opposite of mode.
    for (bool mode : {false, true}) {
        SCOPED_TRACE(mode);
        // Set before the pane is made, since the pane's form depends on it.
        engineering = mode;
        auto editor = std::make_unique<USBChannelEditor>();
        editor->SetChannel(&usb);
        Show(*editor, new CUSBChannelPane(&host), !mode);
        EXPECT_EQ(Visible(IDC_CHANNEL_RATE), mode);
        EXPECT_EQ(Visible(IDC_CHANNEL_RATE_LABEL), mode);
        EXPECT_EQ(Enabled(IDC_CHANNEL_RATE), mode);
        // Read-only (connected) outside the mode: no search.
        EXPECT_EQ(Enabled(IDC_CHANNEL_USB_SEARCH), mode);
        auto* usbPane = static_cast<CUSBChannelPane*>(pane);
        // The tooltip is expected in both rounds, also while the button is disabled.
        EXPECT_EQ(usbPane->GetToolTip().GetToolText(pane->GetDlgItem(IDC_CHANNEL_USB_SEARCH)),
                  "Search for USB drives with the current address.");
        // The pane goes before this round's editor, which it points to. Setting the pointer to
        // null keeps TearDown from deleting the last pane again.
        pane->DestroyWindow();
        delete pane;
        pane = nullptr;
    }
}

TEST_F(ChannelPaneTest, ALocalControllerHasNoPortOrAddressARemoteOneStartsAtZero)
{
    SynqNetChannelEditor editor;
    editor.SetChannel(&synqNet);
    Show(editor, new CSynqNetChannelPane(&host));
    // A new descriptor stands for a local controller: port and address are blank and locked, while
    // the controller number is shown.
    EXPECT_EQ(pane->GetCheckedRadioButton(IDC_CHANNEL_LOCAL, IDC_CHANNEL_REMOTE), IDC_CHANNEL_LOCAL);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_REMOTE_PORT), "");
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_REMOTE_ADDRESS), "");
    EXPECT_FALSE(Enabled(IDC_CHANNEL_REMOTE_PORT));
    EXPECT_FALSE(Enabled(IDC_CHANNEL_REMOTE_ADDRESS));
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_NUMBER), "0");

    // Click sends only the notification, so the radio button has to be checked beforehand.
    pane->CheckRadioButton(IDC_CHANNEL_LOCAL, IDC_CHANNEL_REMOTE, IDC_CHANNEL_REMOTE);
    Click(IDC_CHANNEL_REMOTE);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_REMOTE_PORT), "0");
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_REMOTE_ADDRESS), "0");
    EXPECT_TRUE(Enabled(IDC_CHANNEL_REMOTE_PORT));
    EXPECT_TRUE(Enabled(IDC_CHANNEL_REMOTE_ADDRESS));

    Type(IDC_CHANNEL_REMOTE_PORT, "5001");
    Leave();
    EXPECT_EQ(synqNet.GetRemotePort(), 5001);

    pane->CheckRadioButton(IDC_CHANNEL_LOCAL, IDC_CHANNEL_REMOTE, IDC_CHANNEL_LOCAL);
    Click(IDC_CHANNEL_LOCAL);
    // Going back to local drops the 5001 typed before: the descriptor holds -1, and the edit shows
    // that as blank, not as a number.
    EXPECT_EQ(synqNet.GetRemotePort(), -1);
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_REMOTE_PORT), "");
    EXPECT_FALSE(Enabled(IDC_CHANNEL_REMOTE_PORT));
}

TEST_F(ChannelPaneTest, ANewIpAddressTellsTheDialog)
{
    EthernetChannelEditor editor;
    editor.SetChannel(&ethernet);
    Show(editor, new CEthernetChannelPane(&host));
    auto* address = pane->GetDlgItemAs<CIPAddressCtrl>(IDC_CHANNEL_IP_ADDRESS);
    DWORD shown = 0;
    address->GetAddress(shown);
    // The first field sits in the highest byte: 0xC0 is 192.
    EXPECT_EQ(shown, 0xC0A86401u);
    Focus(address);
    // Set while the control has the focus, so that Leave makes it commit the new value.
    address->SetAddress(0x0A000005u);
    Leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.settingChanges.size() == 1; }, 10000));
    EXPECT_EQ(ethernet.GetAddress(), 0x0A000005u);
}

TEST_F(ChannelPaneTest, AKeyReleasedInAPaneReachesTheDialogOnce)
{
    RS232ChannelEditor editor;
    editor.SetChannel(&rs232);
    Show(editor, new CSerialChannelPane(IDD_SERIAL_CHANNEL_PANE, &host));
    Focus(pane->GetDlgItem(IDC_CHANNEL_ADDRESS));
    // Forgets releases seen while the pane was opened and focused.
    host.keyUps.clear();
    QTest::keyClick(pane->GetDlgItem(IDC_CHANNEL_ADDRESS)->GetWidget(), Qt::Key_F2);
    QTest::qWait(20);
    // Exactly one entry. The pane is a dialog with a filter of its own inside the host, so a
    // release handed on twice would show up here as two.
    EXPECT_EQ(host.keyUps, std::vector<WPARAM>{VK_F2});
    EXPECT_EQ(host.keyUpsSent, 0);
}

TEST_F(ChannelPaneTest, AutoDetectAppliesAddressPortAndRateInThatOrderAndCancelChangesNothing)
{
    RecordingRs232Editor editor;
    editor.SetChannel(&rs232);
    Show(editor, new CSerialChannelPane(IDD_SERIAL_CHANNEL_PANE, &host));
    scan_test::ScanDriveTable table;
    // The scan can find one drive only: address 17 on the second serial device at 38400.
    table.drive = scan_test::DriveAt{"/dev/ttyUSB0", "38400", 17};
    // Installed after Show, so the editor and pane opened with the fixture's own answers.
    table.Install(*fake);
    // The Start button is disabled while the scan runs, so its return to enabled marks the end.
    // The wait allows 60 seconds.
    auto startScan = [](CDialog& dialog) {
        dialog.GetDlgItemAs<CButton>(IDC_SCAN_START)->Click();
        return QTest::qWaitFor([&] { return dialog.GetDlgItem(IDC_SCAN_START)->IsWindowEnabled() != 0; }, 60000);
    };

    // The driver acts as user inside the modal dialog opened by the next Click, so it is installed
    // first and must end the dialog itself. Cancelling after a finished scan proves that finding a
    // drive applies nothing yet.
    CDialog::SetModalDriver([&](CDialog& dialog) {
        EXPECT_TRUE(startScan(dialog));
        dialog.GetDlgItemAs<CButton>(IDCANCEL)->Click();
    });
    Click(IDC_CHANNEL_AUTO_DETECT);
    EXPECT_TRUE(editor.sets.empty());

    CDialog::SetModalDriver([&](CDialog& dialog) {
        EXPECT_TRUE(startScan(dialog));
        dialog.GetDlgItemAs<CButton>(IDC_SCAN_APPLY)->Click();
    });
    Click(IDC_CHANNEL_AUTO_DETECT);
    // The order is part of the contract: field 0, the address, then field 2, the port, and field
    // 1, the rate, last.
    EXPECT_EQ(editor.sets, (std::vector<std::string>{"SetInt(0,17)", "SetString(2,/dev/ttyUSB0)", "SetEnum(1,38400)"}));
    EXPECT_EQ(pane->GetDlgItemText(IDC_CHANNEL_ADDRESS), "17");
    auto* rates = pane->GetDlgItemAs<CComboBox>(IDC_CHANNEL_RATE);
    EXPECT_EQ(rates->GetLBText(rates->GetCurSel()), "38400");
    auto* ports = pane->GetDlgItemAs<CComboBox>(IDC_CHANNEL_PORT);
    EXPECT_EQ(ports->GetLBText(ports->GetCurSel()), "/dev/ttyUSB0");
}

TEST_F(ChannelPaneTest, AFailedServerCallDuringTheSearchIsReportedAndThePaneStaysUsable)
{
    auto boxes = std::make_shared<RecordingBoxes>();
    // The previous service is kept and put back at the end, because the setting is global to the
    // program.
    const auto previous = SetMessageBoxService(boxes);
    SetConnected(false);
    USBChannelEditor editor;
    editor.SetChannel(&usb);
    services.adapter = nullptr;  // opened without a drive: the defaults
    Show(editor, new CUSBChannelPane(&host));
    // The adapter returns only once the pane exists. The second Open then runs with the server in
    // place.
    services.adapter = adapter.get();
    ASSERT_TRUE(editor.Open());
    fake->Fail("GetNetworkDevices", E_FAIL);
    // Leaves only the calls of the search in the record, so the last interface call below belongs
    // to it.
    fake->ClearCalls();
    Click(IDC_CHANNEL_USB_SEARCH);
    // One box with some text; the wording is left open.
    ASSERT_EQ(boxes->texts.size(), 1u);
    EXPECT_FALSE(boxes->texts[0].empty());
    // The scan put the interface back and let go of its channel.
    EXPECT_EQ(fake->CallTexts({"SetDriveCommunicationInterface"}).back(),
              PellixCall("SetDriveCommunicationInterface", RS_232));
    EXPECT_EQ(adapter->GetChannel(), nullptr);
    // Still usable: the address takes a new value.
    Type(IDC_CHANNEL_ADDRESS, "9");
    Leave();
    EXPECT_EQ(editor.GetDriveAddress(), 9);
    SetMessageBoxService(previous);
}

}  // namespace
