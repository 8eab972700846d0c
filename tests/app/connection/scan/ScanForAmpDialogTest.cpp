// "Scan for drive..." offscreen against the fake server: the template and
// its opening, a find and "Apply Settings", no ports, a backwards range
// that finds nothing, Cancel during a scan and a failed server call. The
// dialog's controls are written on the user-interface thread only; every
// message box is shown there.

#include "ChannelFixture.h"

#include <QTest>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "ScanDriveTable.h"
#include "app/connection/ScanForAmpDialog.h"
#include "app/resources/ChannelResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;
using scan_test::DriveAt;

// Message boxes recorded with the thread that showed them.
class ThreadBoxes : public IMessageBoxService {
public:
    struct Box {
        std::string text;
        UINT type = 0;
        // Kept so that a test can compare it with its own thread id.
        std::thread::id thread;
    };
    // Answers IDOK at once without opening a window, so a box cannot hold up a test.
    int Show(CWnd*, const std::string& text, const std::string&, UINT type) override
    {
        boxes.push_back({text, type, std::this_thread::get_id()});
        return IDOK;
    }
    // Not locked: the tests read the list on their own thread, which is also where they expect the
    // boxes to be shown.
    std::vector<Box> boxes;
};

// The application as the dialog sees it: the fake server and the
// project-modified flag.
class ScanServices : public channel_test::AdapterServices {
public:
    // Counts instead of setting a flag, so that a second marking by one Apply would show.
    void SetProjectModified() override { ++modified; }
    int modified = 0;
};

// Adds to the channel fixture the drive table, the box recorder and a way to run the dialog under
// a driver. The settings left in the dialog are copied into the fixture, so tests can check them
// after the dialog object is gone.
class ScanDialogTest : public channel_test::ChannelFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the fake server and the interface pointer used below come
        // from it.
        ChannelFixture::SetUp();
        scanServices = std::make_unique<ScanServices>();
        scanServices->pellix = pellix;
        ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB10", "/dev/pts/7"};
        table.Install(*fake);
        // Calls recorded during set-up are dropped, since some tests expect that the dialog makes
        // none at all.
        fake->ClearCalls();
        boxes = std::make_shared<ThreadBoxes>();
        // The service is global, so the previous one is kept and put back in TearDown.
        previousBoxes = SetMessageBoxService(boxes);
    }
    void TearDown() override
    {
        CDialog::SetModalDriver({});
        SetMessageBoxService(previousBoxes);
        scanServices.reset();
        ChannelFixture::TearDown();
    }

    // Opens the dialog with `drive` as the user.
    INT_PTR Run(const std::function<void(CScanForAmpDialog&)>& drive)
    {
        // The lambda refers to this call's argument, so it is valid only while Run is active;
        // TearDown removes it.
        CDialog::SetModalDriver([&](CDialog& dialog) { drive(dynamic_cast<CScanForAmpDialog&>(dialog)); });
        CScanForAmpDialog dialog;
        const INT_PTR result = dialog.DoModal();
        // The texts are read after the dialog has ended but before the object is destroyed at the
        // end of this function.
        address = dialog.GetAddressText();
        port = dialog.GetPortText();
        baud = dialog.GetBaudText();
        return result;
    }
    static void Click(CScanForAmpDialog& dialog, int id) { dialog.GetDlgItemAs<CButton>(id)->Click(); }
    static bool Enabled(CScanForAmpDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != 0; }
    // Start, then wait until the dialog has taken the scan's end.
    static void Scan(CScanForAmpDialog& dialog)
    {
        Click(dialog, IDC_SCAN_START);
        // Start is disabled during a scan, so its return to enabled is the signal that the end was
        // handled. qWaitFor keeps processing events, which a plain sleep would not, so the dialog
        // can take what the worker reports.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(dialog, IDC_SCAN_START); }, 60000));
    }
    static int Position(CScanForAmpDialog& dialog)
    {
        return dialog.GetDlgItemAs<CProgressCtrl>(IDC_SCAN_PROGRESS)->GetPos();
    }

    std::unique_ptr<ScanServices> scanServices;
    // Its hooks hold a pointer to this object, so it has to exist for as long as the fake may call
    // them.
    scan_test::ScanDriveTable table;
    std::shared_ptr<ThreadBoxes> boxes;
    std::shared_ptr<IMessageBoxService> previousBoxes;
    // Filled by Run from the ended dialog; empty before that.
    std::string address, port, baud;
};

TEST_F(ScanDialogTest, OpensOnTemplate199WithTheListedPortsFromFirstToLast)
{
    // Set while the dialog is open but examined after Run has destroyed it, so it must point to
    // data that outlives the dialog.
    const DlgTemplate* scanTemplate = nullptr;
    Run([&](CScanForAmpDialog& dialog) {
        scanTemplate = dialog.GetTemplate();
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_STATUS), "Press start scan to begin.");
        // Both lists hold all ports in the same order; the count is asserted before the entries
        // are read by index.
        for (int id : {IDC_SCAN_START_PORT, IDC_SCAN_END_PORT}) {
            auto* combo = dialog.GetDlgItemAs<CComboBox>(id);
            ASSERT_EQ(combo->GetCount(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(combo->GetLBText(i), ports[i]);
        }
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_START_PORT), ports.front());
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_END_PORT), ports.back());
        EXPECT_FALSE(Enabled(dialog, IDC_SCAN_APPLY));
        EXPECT_TRUE(Enabled(dialog, IDC_SCAN_START));
        // Neither starting value is a valid result, so outputs left untouched would fail.
        int lower = -1, upper = -1;
        dialog.GetDlgItemAs<CProgressCtrl>(IDC_SCAN_PROGRESS)->GetRange(lower, upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 1000);
        EXPECT_EQ(Position(dialog), 0);
        for (int id : {IDC_SCAN_ADDRESS, IDC_SCAN_RATE, IDC_SCAN_PORT, IDC_SCAN_STATUS})
            EXPECT_NE(dialog.GetDlgItem(id)->GetStyle() & ES_READONLY, 0u) << id;
        dialog.EndDialog(IDCANCEL);
    });
    ASSERT_NE(scanTemplate, nullptr);
    EXPECT_EQ(scanTemplate->id, 199u);
    EXPECT_EQ(std::string(scanTemplate->caption), "Scan for drive...");
    EXPECT_EQ(scanTemplate->cx, 257);
    EXPECT_EQ(scanTemplate->cy, 143);
    // Opening and closing the dialog must not touch the server.
    EXPECT_EQ(fake->Calls().size(), 0u);
}

TEST_F(ScanDialogTest, AFindShowsTheDrivesSettingsAndApplySettingsEndsWithOkAndMarksTheProject)
{
    // Third port, fourth rate, address 5: the search has to pass two whole ports and three rates
    // before it gets there.
    table.drive = DriveAt{ports[2], "57600", 5};
    const INT_PTR result = Run([&](CScanForAmpDialog& dialog) {
        Click(dialog, IDC_SCAN_START);
        // Read straight after the click without a wait, so the first port's status must already be
        // shown when the click returns.
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_STATUS), "Searching for drive on /dev/ttyS0.");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(dialog, IDC_SCAN_START); }, 60000));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_ADDRESS), "5");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_RATE), "57600");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_PORT), "/dev/ttyUSB10");
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_STATUS), "Found drive");
        EXPECT_EQ(Position(dialog), 1000);
        ASSERT_TRUE(Enabled(dialog, IDC_SCAN_APPLY));
        // The find alone must leave the project unmarked; only Apply Settings marks it.
        EXPECT_EQ(scanServices->modified, 0);
        Click(dialog, IDC_SCAN_APPLY);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(scanServices->modified, 1);
    EXPECT_EQ(address, "5");
    EXPECT_EQ(port, "/dev/ttyUSB10");
    EXPECT_EQ(baud, "57600");
    EXPECT_TRUE(boxes->boxes.empty());
    // The last call of the whole session is the disconnect, so the found drive is not left
    // connected.
    EXPECT_EQ(fake->CallTexts().back(), PellixCall("Disconnect"));
}

TEST_F(ScanDialogTest, WithNoPortsStartSaysSoAndStaysEnabled)
{
    // Cleared before the dialog is built, because the lists are filled when it opens.
    ports.clear();
    Run([&](CScanForAmpDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemAs<CComboBox>(IDC_SCAN_START_PORT)->GetCount(), 0);
        Click(dialog, IDC_SCAN_START);
        EXPECT_TRUE(Enabled(dialog, IDC_SCAN_START));
        EXPECT_FALSE(Enabled(dialog, IDC_SCAN_APPLY));
        dialog.EndDialog(IDCANCEL);
    });
    // The search is refused with one box and no server call, so Start never goes into its disabled
    // state.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "There are no communication ports to search.");
    EXPECT_EQ(fake->Calls().size(), 0u);
}

TEST_F(ScanDialogTest, AnEndPortBeforeTheStartScansBackwardsAndNothingFoundIsToldOnTheDialogsThread)
{
    // All ports are closed and then ports[1] is opened again, so only /dev/ttyUSB0 gets as far as
    // its rates.
    table.closedPorts = {ports.begin(), ports.end()};
    table.closedPorts.erase(ports[1]);
    // Refusing four of the five rates leaves one port at one rate, which is 63 attempts.
    table.refusedRates = {"9600", "19200", "38400", "57600"};
    Run([&](CScanForAmpDialog& dialog) {
        // Start is index 3 and end is index 0, so the expected port order is 3, 2, 1, 0.
        dialog.GetDlgItemAs<CComboBox>(IDC_SCAN_START_PORT)->SetCurSel(3);
        dialog.GetDlgItemAs<CComboBox>(IDC_SCAN_END_PORT)->SetCurSel(0);
        Scan(dialog);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_STATUS), "No drive found.");
        EXPECT_FALSE(Enabled(dialog, IDC_SCAN_APPLY));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_ADDRESS), "");
        dialog.EndDialog(IDCANCEL);
    });
    // Closed ports still appear here, since a port is found to be closed only by trying to set it.
    EXPECT_EQ(fake->CallTexts({"SetComPort"}),
              (std::vector<std::string>{PellixCall("SetComPort", ports[3]), PellixCall("SetComPort", ports[2]),
                                        PellixCall("SetComPort", ports[1]), PellixCall("SetComPort", ports[0])}));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "No drive found.\nCheck LED for status.");
    // The type combines button and icon bits, so the icon is tested with a mask.
    EXPECT_NE(boxes->boxes[0].type & MB_ICONWARNING, 0u);
    EXPECT_EQ(boxes->boxes[0].thread, std::this_thread::get_id());
}

TEST_F(ScanDialogTest, CancelOrAnyOtherEndDuringAScanWaitsForTheWorkerAndSaysNothing)
{
    // Each attempt takes a little while, as the server's does.
    table.onAttempt = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    const struct {
        const char* name;
        std::function<void(CScanForAmpDialog&)> end;
    } ways[] = {
        {"Cancel", [](CScanForAmpDialog& dialog) { Click(dialog, IDCANCEL); }},
        // The window goes while the worker runs: it is stopped and waited for
        // before anything it uses goes.
        {"ended otherwise", [](CScanForAmpDialog& dialog) { dialog.EndDialog(IDCANCEL); }},
    };
    for (const auto& way : ways) {
        // The count has to restart for each way of ending, or the wait for 20 attempts would be
        // met by the previous round.
        fake->ClearCalls();
        std::size_t callsAtEnd = 0;
        std::chrono::steady_clock::duration waited{};
        const INT_PTR result = Run([&](CScanForAmpDialog& dialog) {
            Click(dialog, IDC_SCAN_START);
            // Without a drive the full search is 4 ports x 5 rates x 63 addresses = 1260 attempts,
            // over 2.5 seconds at 2 ms each, so at 20 attempts it is still far from its own end.
            ASSERT_TRUE(QTest::qWaitFor([&] { return fake->CountCalls("AttemptToConnect") >= 20; }, 60000));
            const auto before = std::chrono::steady_clock::now();
            way.end(dialog);
            waited = std::chrono::steady_clock::now() - before;
            callsAtEnd = fake->Calls().size();
            // Clicking Cancel returns only when the worker has stopped. EndDialog alone does not
            // promise that yet; there the wait is complete by the time Run returns, so this check
            // is for Cancel only.
            if (std::string(way.name) == "Cancel") {
                EXPECT_FALSE(dialog.IsScanning());
            }
        });
        std::cout << "[ measure  ] " << way.name << " waited "
                  << std::chrono::duration_cast<std::chrono::microseconds>(waited).count() << " us\n";
        EXPECT_EQ(result, IDCANCEL) << way.name;
        const std::size_t callsAfter = fake->Calls().size();
        if (std::string(way.name) == "Cancel") {
            EXPECT_EQ(callsAfter, callsAtEnd);
        }
        // Events run for a moment longer so that a late server call or message box would be
        // noticed.
        QTest::qWait(50);
        const auto calls = fake->CallTexts();
        EXPECT_EQ(calls.size(), callsAfter) << way.name;
        // The attempt under way is completed, including its status query. No disconnect follows,
        // since nothing was connected.
        EXPECT_EQ(calls.back(), PellixCall("GetConnectionStatus")) << way.name;
        EXPECT_TRUE(boxes->boxes.empty()) << way.name;
        EXPECT_EQ(scanServices->modified, 0);
    }
}

TEST_F(ScanDialogTest, AFailedAttemptIsShownAndTheDialogStaysUsable)
{
    // Address 60 at the first port and first rate is the fourth attempt, after 63, 62 and 61.
    table.drive = DriveAt{ports[0], "9600", 60};
    fake->Fail("AttemptToConnect", E_ACCESSDENIED);
    Run([&](CScanForAmpDialog& dialog) {
        Scan(dialog);
        ASSERT_EQ(boxes->boxes.size(), 1u);
        // The user sees the system's description of the error code that the server call returned.
        EXPECT_EQ(boxes->boxes[0].text, qvx::com::_com_error(E_ACCESSDENIED).Description());
        EXPECT_EQ(boxes->boxes[0].thread, std::this_thread::get_id());
        EXPECT_FALSE(Enabled(dialog, IDC_SCAN_APPLY));

        fake->RestoreDefaults();
        // Installed again after the defaults so that the second scan, in the same open dialog,
        // meets the drive table.
        table.Install(*fake);
        Scan(dialog);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_ADDRESS), "60");
        EXPECT_TRUE(Enabled(dialog, IDC_SCAN_APPLY));
        dialog.EndDialog(IDCANCEL);
    });
    // Still only the box from the failure: the successful second scan adds none.
    EXPECT_EQ(boxes->boxes.size(), 1u);
}

}  // namespace
