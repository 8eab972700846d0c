// The dialogs the connect flow shows around a connection, offscreen: their
// templates, the modeless reading window, the answers of the inconsistency
// question (never "download" when it is disabled) and of the download or
// upload choice with its images and tips.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/connection/DataInconsistanceDialog.h"
#include "app/connection/ReadingProjectDialog.h"
#include "app/connection/SynchronizeDataDialog.h"
#include "app/resources/ConnectionTimeResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ResourceTable.h"

namespace {

using namespace kv_resources;

// Runs connection dialogs without a person at the screen and checks what they show and answer. A
// modal dialog goes through Run, which hands the test's lambda to CDialog as the modal driver; the
// lambda clicks controls while the dialog is up, and the test then compares DoModal's result and
// GetChoice. The reading window is modeless, so it is created and destroyed directly. The driver
// is static state shared by all dialogs, so TearDown clears it after each test.
class ConnectionTimeDialogsTest : public ::testing::Test {
protected:
    // Qt allows one application object per process, so it is made only when none exists yet. It is
    // not deleted here and serves every later test.
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals of this call.
        static int argc = 1;
        static char name[] = "connection_time_dialogs";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    // The driver captures locals of the test body by reference, so it must not outlast the test.
    void TearDown() override { CDialog::SetModalDriver({}); }

    // Runs a modal dialog with `drive` as the user.
    static INT_PTR Run(CDialog& dialog, const std::function<void(CDialog&)>& drive)
    {
        // The driver has to be in place before DoModal, which returns only when the dialog has
        // ended.
        CDialog::SetModalDriver(drive);
        return dialog.DoModal();
    }
    static void Click(CDialog& dialog, int id) { dialog.GetDlgItemAs<CButton>(id)->Click(); }
};

TEST_F(ConnectionTimeDialogsTest, EachTemplateHasItsCaptionAndTexts)
{
    // This test constructs no dialog, so it asks for the resources itself before searching the
    // table.
    EnsureConnectionTimeResources();
    struct Case {
        UINT id;
        const char* caption;
        std::vector<std::string> texts;
    } cases[] = {
        {346, "Reading Project", {"Please wait.  Reading project from drive."}},
        {481,
         "Data Inconsistency Warning",
         {"WARNING!",
          "Data inconsistency was detected on the drive. The inconsistency will not affect the drive's operation. ",
          "Disconnect from the drive", "Download a project to the drive", "Load drive default values", "OK"}},
        {210, "Download/Upload Project", {"Download", "Upload"}},
    };
    for (const Case& c : cases) {
        // The lookup is asserted because the template is dereferenced straight away.
        const DlgTemplate* found = CResourceTable::Instance().FindDialog(c.id);
        ASSERT_NE(found, nullptr) << c.id;
        EXPECT_EQ(std::string(found->caption), c.caption);
        std::vector<std::string> texts;
        // Every control contributes its text in template order, so an added, missing or reordered
        // control fails too: template 210 must hold exactly two.
        for (const DlgControl& control : found->controls)
            texts.push_back(control.text);
        EXPECT_EQ(texts, c.texts) << c.id;
    }
    // The radio group of the inconsistency question starts at 2984.
    const DlgTemplate* inconsistency = CResourceTable::Instance().FindDialog(481);
    // The ids are not consecutive (2984, then 1027 and 1028), so a choice cannot be derived by
    // adding an index to the first id.
    std::vector<int> radios;
    for (const DlgControl& control : inconsistency->controls)
        if (control.kind == CtlKind::RadioButton)
            radios.push_back(control.id);
    EXPECT_EQ(radios, (std::vector<int>{2984, 1027, 1028}));
}

TEST_F(ConnectionTimeDialogsTest, TheReadingWindowIsShownModelessAndDestroyed)
{
    CReadingProjectDialog reading;
    ASSERT_TRUE(reading.Create());
    EXPECT_FALSE(reading.IsModal());
    EXPECT_TRUE(reading.IsWindowVisible());
    EXPECT_EQ(reading.GetTemplateID(), 346u);
    EXPECT_EQ(reading.GetWindowText(), "Reading Project");
    // Destroying the window leaves the C++ object alive but without a handle, which the next line
    // checks.
    reading.DestroyWindow();
    EXPECT_EQ(reading.GetSafeHwnd(), nullptr);
}

TEST_F(ConnectionTimeDialogsTest, TheInconsistencyQuestionAnswersTheChosenButtonAndNeverADisabledDownload)
{
    // Choice 1 is download and 2 is the default values; 0 is disconnect and also the answer when
    // no radio button was clicked.
    struct Case {
        bool inconsistent;
        int clicked;  // 0: none
        int choice;
    } cases[] = {
        {false, 0, 0},
        {false, IDC_INCONSISTENCY_DOWNLOAD, 1},
        {false, IDC_INCONSISTENCY_DEFAULTS, 2},
        {true, IDC_INCONSISTENCY_DOWNLOAD, 0},
        {true, IDC_INCONSISTENCY_DEFAULTS, 2},
        {true, IDC_INCONSISTENCY_DISCONNECT, 0},
    };
    for (const Case& c : cases) {
        CDataInconsistanceDialog dialog;
        if (c.inconsistent)
            dialog.SetInconsistent();
        // The state is captured while the dialog is shown. It starts false, so a driver that never
        // ran would fail the consistent cases.
        bool downloadEnabled = false;
        const INT_PTR result = Run(dialog, [&](CDialog& shown) {
            downloadEnabled = shown.GetDlgItem(IDC_INCONSISTENCY_DOWNLOAD)->IsWindowEnabled() != 0;
            // With no click only OK is pressed, which tests the preset answer. A click on the
            // disabled download button must likewise leave the choice at 0.
            if (c.clicked != 0)
                Click(shown, c.clicked);
            Click(shown, IDOK);
        });
        // OK ends the dialog in each case, so the return value says nothing about the answer; only
        // GetChoice does.
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(downloadEnabled, !c.inconsistent);
        EXPECT_EQ(dialog.GetChoice(), c.choice) << c.inconsistent << " " << c.clicked;
    }
}

TEST_F(ConnectionTimeDialogsTest, TheDownloadOrUploadChoiceWithItsImagesAndTips)
{
    // Unlike the inconsistency question, no OK is pressed here: a click on either button ends the
    // dialog with IDOK by itself, while closing the window gives IDCANCEL and choice 0.
    struct Case {
        int clicked;  // 0: closed otherwise
        INT_PTR result;
        int choice;
    } cases[] = {
        {IDC_SYNCHRONIZE_DOWNLOAD, IDOK, 1},
        {IDC_SYNCHRONIZE_UPLOAD, IDOK, 2},
        {0, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        CSynchronizeDataDialog dialog;
        const INT_PTR result = Run(dialog, [&](CDialog& shown) {
            // The driver receives the base class, but the tooltip is reached through the derived
            // one. The reference cast throws if another dialog is running.
            auto& synchronize = dynamic_cast<CSynchronizeDataDialog&>(shown);
            const struct {
                int id;
                UINT image;
                const char* text;
                const char* tip;
            } buttons[] = {
                {IDC_SYNCHRONIZE_DOWNLOAD, 663, "Download", "Click button to download the active project to the drive"},
                {IDC_SYNCHRONIZE_UPLOAD, 662, "Upload", "Click button to upload the project data from the drive"},
            };
            for (const auto& b : buttons) {
                CWnd* button = shown.GetDlgItem(b.id);
                auto* widget = qobject_cast<QPushButton*>(button->GetWidget());
                // A failed ASSERT inside the lambda leaves only the lambda, not the test body.
                ASSERT_NE(widget, nullptr);
                const QImage image = CResourceTable::Instance().FindImage(b.image);
                ASSERT_FALSE(image.isNull());
                // The pixmap is requested at the image's own size to avoid scaling, and converted
                // back to its format because the trip through a pixmap may change it.
                EXPECT_EQ(widget->icon().pixmap(image.size()).toImage().convertToFormat(image.format()), image);
                EXPECT_EQ(button->GetWindowText(), b.text);
                EXPECT_EQ(synchronize.GetToolTip().GetToolText(button), b.tip);
            }
            if (c.clicked != 0)
                Click(shown, c.clicked);
            else
                shown.SendMessage(WM_CLOSE);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.GetChoice(), c.choice);
    }
    // The two images must differ, or the icon checks above could not notice swapped buttons.
    EXPECT_NE(CResourceTable::Instance().FindImage(663), CResourceTable::Instance().FindImage(662));
}

}  // namespace
