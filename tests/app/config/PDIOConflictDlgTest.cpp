// The "Digital I/O Conflicts" dialog over real models and a transfer manager
// on the recording parameter fake: its lines, a dialog without a device, the
// override written to the drive, and a failed write that leaves everything as
// the drive holds it.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "fakes/FakeParamTransfer.h"

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/PDIOConflictDlg.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalSignal.h"
#include "app/model/GenericDevice.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/resources/DigitalIOResources.h"
#include "app/units/UnitDefinitions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

using namespace qvx_drive;
using namespace kv_resources;
using Fake = qvx_test::FakeParamTransfer;

namespace {

// The drive's event masks of the inputs and outputs, their function tables
// and level masks, all 0.
void DefineDigitalIO(Fake& fake)
{
    // Every code starts at 0, meaning no function on any point, and SetUp then overwrites the few
    // masks its tests need.
    for (int code : {0x120012, 0x120002, 0x120003, 0x120013, 0x12000D, 0x120004, 0x120029, 0x120006})
        fake.Define(code, 0);
    for (int code : {0x120017, 0x120014, 0x120018, 0x120009, 0x12000C, 0x120027, 0x120028, 0x120025, 0x120026,
                     0x120023, 0x12001B, 0x12001A, 0x120024, 0x12001C, 0x12001D, 0x12001E, 0x12001F, 0x120020,
                     0x120005, 0x120011, 0x120007, 0x12000E, 0x12000F, 0x120010, 0x120019})
        fake.Define(code, 0);
    // Covers 0x110001 to 0x11006B, 107 codes; 0x110000 itself is defined in the last loop.
    for (int index = 0x01; index <= 0x6B; ++index)
        fake.Define(0x110000 | index, 0);
    for (int code : {0x120000, 0x110000, 0x160000, 0x170000})
        fake.Define(code, 0);
}

// Stands in for the program's editing services: it hands out the transfer manager and counts the
// calls that mark the project modified, while the rest does nothing or returns a fixed value.
class ManagerServices : public IEditingServices {
public:
    void GetPellix(CComPtr<IPellix>&) override {}
    void SetProjectModified() override { ++modified; }
    bool HasExclusiveAccess() override { return true; }
    int GetAccessLevel() override { return 0; }
    void ShowHelpContext(unsigned int, unsigned int, int) override {}
    void UpdateApplyState() override {}
    IDriveAdapter* GetDriveAdapter() override { return nullptr; }
    TransferManager* GetTransferManager() override { return manager; }

    // Not owned; the fixture's unique_ptr keeps the manager alive.
    TransferManager* manager = nullptr;
    int modified = 0;
};

// One row of the dialog's list, column 0 and column 1. The equality and PrintTo let a whole list
// be compared and printed readably on failure.
struct Line {
    std::string point;
    std::string functions;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os)
{
    *os << "{" << line.point << " | " << line.functions << "}";
}

// Sets up two models, one for the drive's values and one being edited, over the same fake, with a
// capture input wired to one input and one output that already carry functions. The dialog gets
// the manager through the global editing services, and Run plays the user through a modal driver.
class PDIOConflictDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt allows one application object per process, so the first test creates it and the later
        // ones reuse it. Its arguments are static because QApplication keeps referring to them as
        // long as it lives.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_app_config_dio";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        boxes = std::make_shared<ScriptedMessageBox>();
        SetMessageBoxService(boxes);
        DefineUnits();
        RegisterTransferFactories();
        // Both models need the signals, since Point looks up the same input or output in either
        // one.
        for (DriveModel* model : {&drive, &edited})
            test::GiveEverySignal(model->GetControlBoard().GetBoard());
        DefineDigitalIO(fake);
        // Event 2 and input function 24 on input 3 (DI 4), event 29 on
        // output 1 (DO 2); input 2 carries event 2 but is not wired.
        fake.Define(0x120012, 0xC);
        // A mask holds one bit per point: 0xC is inputs 2 and 3, 0x8 is input 3 alone, and 0x2 is
        // output 1. They are set before the manager is created because nothing later in SetUp
        // reads them again.
        fake.Define(0x120007, 0x8);
        fake.Define(0x11006A, 0x2);
        manager = std::make_unique<TransferManager>(&fake, &drive, &edited);
        ASSERT_NE(manager->GetTransfer(28), nullptr);
        services.manager = manager.get();
        // The previous services are kept so TearDown can put them back before this fixture's
        // object goes away.
        m_previous = SetEditingServices(&services);

        // Capture input 0 of the edited board is wired to input 3 and output 1.
        auto* capture =
            dynamic_cast<DigitalSignal*>(edited.GetControlBoard().GetBoard().FindSignal(kSignalCaptureInput, 0));
        ASSERT_NE(capture, nullptr);
        capture->SetAssignment(0, 1u << 3, 1u << 1, 0, 0, 0);
        // Makes capture0 the user of the wired signal; it is the device the tests hand to the
        // dialog.
        edited.AssignSignalToDevice(capture0, kSignalCaptureInput, 0, false);
        // Drops what the setup itself logged, so any write found later comes from the dialog.
        fake.ClearLog();
    }
    void TearDown() override
    {
        // The driver set by Run captures that call's locals by reference, so it must not outlive
        // the test.
        CDialog::SetModalDriver({});
        SetEditingServices(m_previous);
        SetMessageBoxService(nullptr);
        // A box nobody expected and a prepared answer nobody used both fail the test.
        EXPECT_EQ(boxes->Unexpected(), 0);
        EXPECT_EQ(boxes->PendingAnswers(), 0u);
    }

    // Goes from the signal to the device that uses it. The result is null when that device is not
    // a PDIO.
    PDIO* Point(DriveModel& model, int32_t kind, int index)
    {
        const ControlSignal* signal = model.GetControlBoard().GetBoard().FindSignal(kind, index);
        return dynamic_cast<PDIO*>(model.GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2));
    }

    // Runs the dialog, reads its lines and presses the buttons in order.
    INT_PTR Run(DriveModel* model, Device* device, std::vector<int> buttons, std::vector<Line>* lines = nullptr,
                bool* okEnabled = nullptr)
    {
        CPDIOConflictDlg dialog;
        dialog.SetConflict(model, device);
        CDialog::SetModalDriver([&](CDialog& d) {
            auto* list = d.GetDlgItemAs<CListCtrl>(IDC_PDIO_CONFLICT_LIST);
            EXPECT_NE(list, nullptr);
            if (list != nullptr && lines != nullptr) {
                for (int i = 0; i < list->GetItemCount(); ++i)
                    lines->push_back({list->GetItemText(i, 0), list->GetItemText(i, 1)});
            }
            // List and button state are read before any click, because a click may end the dialog.
            if (okEnabled != nullptr)
                *okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
            EXPECT_EQ(d.GetWindowText(), "Digital I/O Conflicts");
            for (int button : buttons)
                d.GetDlgItemAs<CButton>(button)->Click();
        });
        // Returns the code the dialog ended with, which can differ from the button pressed.
        return dialog.DoModal();
    }

    std::shared_ptr<ScriptedMessageBox> boxes;
    Fake fake;
    DriveModel drive;
    DriveModel edited;
    std::unique_ptr<TransferManager> manager;
    ManagerServices services;
    GenericDevice capture0;

private:
    IEditingServices* m_previous = nullptr;
};

TEST_F(PDIOConflictDlgTest, ListsTheWiredPointsWithTheirFunctionsAndUnknownNumbers)
{
    qvx_events::BuildIoFunctionCatalog();
    int unknown = 0;
    // Looks for the first event number without an entry, so the catalog has to be built
    // beforehand. The assertion after the loop guards against a catalog with no gap.
    while (unknown < qvx_events::kEventSlots && qvx_events::GetEventInfo(unknown) != nullptr)
        ++unknown;
    ASSERT_LT(unknown, qvx_events::kEventSlots);
    Point(edited, kSignalDigitalOutput, 1)->AddGroup0Function(unknown);

    std::vector<Line> lines;
    bool okEnabled = false;
    EXPECT_EQ(Run(&edited, &capture0, {IDCANCEL}, &lines, &okEnabled), IDCANCEL);
    const std::string event2 = qvx_events::GetEventInfo(2)->name;
    const std::string event29 = qvx_events::GetEventInfo(29)->name;
    const std::string function24 = qvx_events::GetInputFunctionInfo(24)->name;
    // Labels count from 1, so input 3 reads "DI 4" and output 1 reads "DO 2". Events come before
    // input functions, and input 2 is absent because it is not wired.
    EXPECT_EQ(lines, (std::vector<Line>{{"DI 4", event2 + ", " + function24}, {"DO 2", event29 + ", Unknown"}}));
    EXPECT_TRUE(okEnabled);
    // Cancel changes nothing.
    EXPECT_TRUE(Point(edited, kSignalDigitalInput, 3)->HasFunctions());
    EXPECT_TRUE(fake.Calls(Fake::kWrite).empty());
}

TEST_F(PDIOConflictDlgTest, WithoutADeviceOrModelOnlyCancelIsOffered)
{
    // First no model and no device, then a model still without a device.
    for (bool withModel : {false, true}) {
        SCOPED_TRACE(withModel);
        std::vector<Line> lines;
        bool okEnabled = true;
        // OK is clicked first and must have no effect, so the result comes from Cancel.
        EXPECT_EQ(Run(withModel ? &edited : nullptr, nullptr, {IDOK, IDCANCEL}, &lines, &okEnabled), IDCANCEL);
        EXPECT_FALSE(okEnabled);
        EXPECT_TRUE(lines.empty());
    }
    EXPECT_TRUE(Point(edited, kSignalDigitalInput, 3)->HasFunctions());
    EXPECT_TRUE(fake.Calls(Fake::kWrite).empty());
}

TEST_F(PDIOConflictDlgTest, OkEmptiesTheConflictingPointsAndWritesThemToTheDrive)
{
    EXPECT_EQ(Run(&edited, &capture0, {IDOK}), IDOK);
    EXPECT_FALSE(Point(edited, kSignalDigitalInput, 3)->HasFunctions());
    EXPECT_FALSE(Point(edited, kSignalDigitalOutput, 1)->HasFunctions());
    EXPECT_TRUE(Point(edited, kSignalDigitalInput, 2)->HasFunctions()) << "a point not wired keeps its functions";
    // Clearing bit 3 of 0xC leaves 0x4, so event 2 stays on input 2. The other two masks had only
    // the conflicting point's bit and drop to 0.
    EXPECT_EQ(fake.CachedNumber(0x120012), 0x4);
    EXPECT_EQ(fake.CachedNumber(0x120007), 0);
    EXPECT_EQ(fake.CachedNumber(0x11006A), 0);
    // Two points were emptied, yet the project is marked modified once.
    EXPECT_EQ(services.modified, 1);
    EXPECT_FALSE(Point(drive, kSignalDigitalInput, 3)->HasFunctions()) << "the drive-values model follows the write";
}

TEST_F(PDIOConflictDlgTest, AFailedWriteRevertsToWhatTheDriveHoldsReportsAndEndsWithCancel)
{
    fake.Fail(0x120007, Fake::kSetInt);  // input function 24 stays on input 3
    // The user's own pending edit of a point outside the conflict.
    PDIO* other = Point(edited, kSignalDigitalInput, 2);
    // Picks whichever of the two levels is not set, so this is a real change whatever the point
    // started with.
    const int32_t level = other->GetActiveLevel() == 0 ? 1 : 0;
    other->SetActiveLevel(level);
    const std::vector<int32_t> otherFunctions = other->GetGroup0Functions();
    // The answer is queued before the run, because the error box appears while the dialog is still
    // handling the click.
    boxes->Answer(IDOK);
    EXPECT_EQ(Run(&edited, &capture0, {IDOK}), IDCANCEL);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_NE(boxes->ShownBoxes()[0].text.find("could not be written"), std::string::npos);
    // The edited points show again what the drive holds, the function that
    // did not reach it among them.
    const PDIO* input = Point(edited, kSignalDigitalInput, 3);
    EXPECT_EQ(input->GetGroup1Functions(), std::vector<int32_t>{24});
    // Compared with the drive model rather than with fixed values, so the check holds whichever of
    // the other writes went through before the failure.
    EXPECT_TRUE(input->Equals(*Point(drive, kSignalDigitalInput, 3)));
    EXPECT_TRUE(Point(edited, kSignalDigitalOutput, 1)->Equals(*Point(drive, kSignalDigitalOutput, 1)));
    // A failed write must not mark the project modified.
    EXPECT_EQ(services.modified, 0);
    EXPECT_EQ(other->GetActiveLevel(), level) << "the user's other edit is kept";
    EXPECT_EQ(other->GetGroup0Functions(), otherFunctions);
}

}  // namespace
