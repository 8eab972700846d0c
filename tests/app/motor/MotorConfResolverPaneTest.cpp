// The resolver pane offscreen in a test parent over the recording fake
// server: the resolution by the drive's resolver data and the chosen low or
// high resolution, multi-speed cycles, a drive without multi-speed, and the
// read-only form without change notices.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "AdapterServices.h"
#include "FakePellix.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/MotorConfResolverPane.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorServices.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/com/ComObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;

constexpr UINT kHostTemplate = 9471;
constexpr DlgTemplate kHost{kHostTemplate, "Motor", 0, 0, 180, 130, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
// Parameter codes used both to set the fake server's answers and to find the pane's calls in its
// record.
constexpr LONG kResolverResolution = 0x420005;
constexpr LONG kCycles = 0x2D0077;
constexpr LONG kMultiSpeed = 0x2D0078;
constexpr LONG kFeedbackDevice = 0x2D0003;

// Makes the one QApplication that the widgets need, unless the process already has it.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QApplication refers to argc and argv for its whole life, which is longer
        // than this call.
        static int argc = 1;
        static char name[] = "resolver_pane";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// The motor services: the drive's resolver data.
class ResolverServices : public IMotorServices {
public:
    // Apart from the resolver resolution, these members return fixed values or do nothing.
    int GetOptionCode() override { return 0; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return false; }
    void StoreToDrive() override {}
    void UpdateAllDocuments(CView*) override {}
    void SetMotorViewOpen(bool) override {}
    int GetResolverResolution() override { return resolution; }
    // Two bit counts packed in one number: the high word is the high resolution, the low word the
    // low one. Here 14 * 65536 + 12 = 917516 gives 14 and 12 bits.
    int resolution = (14 << 16) | 12;
};

// The application: exclusive access as the test sets it.
class AccessServices : public test_services::AdapterServices {
public:
    bool HasExclusiveAccess() override { return exclusive; }
    // The test that clears this does so before Open, so the pane is already read-only when it is
    // created.
    bool exclusive = true;
};

// The Motor page stand-in: counts the pane's change notices.
class Host : public CDialog {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only notices with wParam 1 are counted, and the message still goes on to the dialog's
        // own handling.
        if (message == WM_DATA_CHANGED && wParam == 1)
            ++changes;
        return CDialog::WindowProc(message, wParam, lParam);
    }
    int changes = 0;
};

// SetUp makes the server, the services and the host but not the pane. Each test first sets its
// answers and then calls Open, because the pane reads them while it is created.
class ResolverPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qvx::com::CreateComObject<FakePellix>(&pellix), S_OK);
        // A borrowed pointer to the object that pellix owns, kept to reach the fake's own methods.
        // TearDown clears it before releasing pellix.
        fake = static_cast<FakePellix*>(pellix.p);
        services.pellix = pellix;
        previous = SetEditingServices(&services);
        previousMotor = SetMotorServices(&motor);
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.CreateIndirect(kHost));
    }
    void TearDown() override
    {
        // The pane may be missing, or exist without a window, when a test stops before or inside
        // Open.
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
        // The pane was built with a pointer to the host, so it is deleted before the host window
        // is destroyed.
        pane.reset();
        host.DestroyWindow();
        SetMotorServices(previousMotor);
        SetEditingServices(previous);
        fake = nullptr;
        pellix.Release();
    }
    void Answer(LONG code, int64_t value)
    {
        FakePellix::Answer answer;
        answer.value = value;
        fake->SetAnswer("GetParameterValueInt", code, answer);
    }
    // The pane on the Motor page's feedback object.
    void Open()
    {
        pane = std::make_unique<CMotorConfResolverPane>(&host);
        // Set before Create, because the pane fills its controls from the feedback object then:
        // EncoderDirection0 at 1 shows as polarity item 1.
        pane->SetFeedbackObject(&feedback);
        ASSERT_TRUE(pane->Create(CMotorConfResolverPane::kTemplateId, &host));
    }
    void Select(int comboId, int item)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(item);
        // Changing the selection in code sends no notice, so the message the list would send to
        // its parent is sent here.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    void ClickMultiSpeed(bool ticked)
    {
        pane->CheckDlgButton(IDC_RES_MULTI_SPEED, ticked ? BST_CHECKED : BST_UNCHECKED);
        // CheckDlgButton only changes the tick. This message makes the pane act on it.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RES_MULTI_SPEED, BN_CLICKED), 0);
    }
    // The value last set for the code, -1 when none was.
    int64_t LastSet(LONG code)
    {
        // The code is in decimal, and the comma after it keeps a longer code with the same first
        // digits from matching. For 0x420005 the prefix is "SetParameterValueInt(4325381, ".
        const std::string prefix = "SetParameterValueInt(" + std::to_string(code) + ", ";
        int64_t value = -1;
        for (const std::string& text : fake->CallTexts({"SetParameterValueInt"})) {
            // stoll stops at the first character that is not part of the number, so the rest of
            // the call text does no harm. The loop runs to the end, so the latest call wins.
            if (text.rfind(prefix, 0) == 0)
                value = std::stoll(text.substr(prefix.size()));
        }
        return value;
    }
    // A control that does not exist counts as disabled, so a false result alone does not prove
    // that it is there.
    bool Enabled(int id)
    {
        CWnd* control = pane->GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    AccessServices services;
    ResolverServices motor;
    CMotorFeedbackObject feedback;
    Host host;
    // Declared after the host and the feedback object it points to, so it is destroyed before
    // them.
    std::unique_ptr<CMotorConfResolverPane> pane;
    IEditingServices* previous = nullptr;
    IMotorServices* previousMotor = nullptr;
};

TEST_F(ResolverPaneTest, TheResolutionFollowsTheChosenBitsAndGoesToTheDrive)
{
    Answer(kResolverResolution, 1);
    fake->SetResult("IsAvailable", kMultiSpeed, 1);
    Answer(kMultiSpeed, 0);
    feedback.EncoderDirection0 = 1;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(pane->GetHighBits(), 14);
    EXPECT_EQ(pane->GetLowBits(), 12);
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_CARRIER), "5 kHz");
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_AMPLITUDE), "4 Vrms");
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_RATIO), ".5");
    // The drive's value 1 selects item 1, the high resolution.
    EXPECT_EQ(pane->GetDlgItemAs<CComboBox>(IDC_RES_RESOLUTION)->GetCurSel(), 1);
    EXPECT_EQ(pane->GetDlgItemAs<CComboBox>(IDC_RES_POLARITY)->GetCurSel(), 1);
    // With multi-speed off the cycles show as 1 and cannot be edited.
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_CYCLES), "1");
    EXPECT_FALSE(Enabled(IDC_RES_CYCLES));

    // High resolution: 2^14 counts, resolver resolution 1, the resolver as
    // the motor feedback device, and the two writes in order.
    fake->ClearCalls();
    // The record was cleared just before, so the writes counted below come from Apply and not from
    // opening the pane.
    pane->Apply();
    EXPECT_EQ(feedback.Resolution, 16384.0);
    EXPECT_EQ(feedback.NumberOfIndices, 1);
    EXPECT_EQ(LastSet(kResolverResolution), 1);
    EXPECT_EQ(LastSet(kFeedbackDevice), 4);
    EXPECT_EQ(LastSet(kCycles), 1);
    EXPECT_EQ(LastSet(kMultiSpeed), 0);
    // Setting a value and writing it to the drive are separate calls. Four values are checked
    // above, but only two writes follow.
    const std::vector<std::string> writes = fake->CallTexts({"WriteParameterToDrive"});
    ASSERT_EQ(writes.size(), 2u);
    // A result of 0 from rfind at position 0 means that the text starts with the prefix. The
    // remaining arguments are not checked.
    EXPECT_EQ(writes[0].rfind("WriteParameterToDrive(" + std::to_string(kResolverResolution), 0), 0u);
    EXPECT_EQ(writes[1].rfind("WriteParameterToDrive(" + std::to_string(0x502D0000), 0), 0u);

    // Low resolution: 2^12 and 0; the polarity follows the list.
    Select(IDC_RES_RESOLUTION, 0);
    Select(IDC_RES_POLARITY, 0);
    pane->Apply();
    EXPECT_EQ(feedback.Resolution, 4096.0);
    EXPECT_EQ(LastSet(kResolverResolution), 0);
    EXPECT_EQ(feedback.EncoderDirection0, 0);
    // One notice for each of the two selections. Opening the pane and the two Apply calls add
    // none.
    EXPECT_EQ(host.changes, 2);
}

TEST_F(ResolverPaneTest, MultiSpeedCyclesMultiplyTheResolutionAndClearingShowsOne)
{
    Answer(kResolverResolution, 1);
    fake->SetResult("IsAvailable", kMultiSpeed, 1);
    Answer(kMultiSpeed, 1);
    Answer(kCycles, 3);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(pane->IsDlgButtonChecked(IDC_RES_MULTI_SPEED), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_CYCLES), "3");
    EXPECT_TRUE(Enabled(IDC_RES_CYCLES));
    pane->Apply();
    // 2^14 counts times 3 cycles: 16384 * 3 = 49152.
    EXPECT_EQ(feedback.Resolution, 49152.0);
    EXPECT_EQ(feedback.NumberOfIndices, 3);
    EXPECT_EQ(LastSet(kCycles), 3);
    EXPECT_EQ(LastSet(kMultiSpeed), 1);

    // A cycles text that is not a number counts as 0: no multiple, 0 indices.
    pane->SetDlgItemText(IDC_RES_CYCLES, "3x");
    pane->Apply();
    EXPECT_EQ(feedback.Resolution, 16384.0);
    EXPECT_EQ(feedback.NumberOfIndices, 0);

    ClickMultiSpeed(false);
    // Clearing the box replaces even the unreadable "3x" with 1, so the next Apply sends one
    // cycle.
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_CYCLES), "1");
    EXPECT_FALSE(Enabled(IDC_RES_CYCLES));
    pane->Apply();
    EXPECT_EQ(LastSet(kCycles), 1);
    EXPECT_EQ(LastSet(kMultiSpeed), 0);
}

TEST_F(ResolverPaneTest, ADriveWithoutMultiSpeedWritesOneCycle)
{
    Answer(kResolverResolution, 0);
    fake->SetResult("IsAvailable", kMultiSpeed, 0);
    // The 5 must be ignored: without multi-speed the pane shows and writes 1.
    Answer(kCycles, 5);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(Enabled(IDC_RES_MULTI_SPEED));
    EXPECT_FALSE(Enabled(IDC_RES_CYCLES));
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_CYCLES), "1");
    pane->Apply();
    // The drive's value 0 means the low 12 bits: 2^12 * 1 = 4096.
    EXPECT_EQ(feedback.Resolution, 4096.0);
    EXPECT_EQ(LastSet(kCycles), 1);
    EXPECT_EQ(feedback.NumberOfIndices, 1);
}

TEST_F(ResolverPaneTest, WithoutExclusiveAccessTheListsAreDisabledAndNothingIsNotified)
{
    services.exclusive = false;
    Answer(kResolverResolution, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(pane->IsReadOnly());
    EXPECT_FALSE(Enabled(IDC_RES_RESOLUTION));
    EXPECT_FALSE(Enabled(IDC_RES_POLARITY));
    // These messages go straight to the pane, past the disabled controls, so the test shows that
    // the pane itself holds back the notices when it is read-only.
    Select(IDC_RES_RESOLUTION, 0);
    ClickMultiSpeed(true);
    EXPECT_EQ(host.changes, 0);
}

TEST_F(ResolverPaneTest, ADriveWithoutResolverDataLeavesTheTextsEmpty)
{
    // Zero makes both halves of the packed number 0, which the pane treats as no resolver data:
    // both bit counts are 0 and the carrier text stays empty.
    motor.resolution = 0;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(pane->GetDlgItemText(IDC_RES_CARRIER), "");
    EXPECT_EQ(pane->GetLowBits(), 0);
    EXPECT_EQ(pane->GetHighBits(), 0);
}

}  // namespace
