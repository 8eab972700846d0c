// The please-wait dialog: its text from a string id, the program's name as
// caption, and painted as soon as it is shown.

#include "ControlsTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "app/framework/controls/DisableOrvaneDialog.h"
#include "app/framework/controls/WaitDialog.h"
#include "app/resources/ControlResources.h"

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(ControlsTest, TheWaitDialogShowsItsMessageUnderTheProgramsName)
{
    struct Case {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {0, "Please wait. Writing settings to non volatile memory."},
        {271, "Please wait. Reading settings from non volatile memory."},
        {274, "Please wait. Downloading project to the drive."},
        {276, "Please wait attempting to connect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CWaitDialog dialog;
        dialog.SetMessageId(c.id);
        ASSERT_TRUE(dialog.ShowModeless());
        ASSERT_NE(dialog.GetWidget(), nullptr);
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(dialog.GetDlgItemText(kv_resources::IDC_WAIT_TEXT), c.text);
        EXPECT_EQ(dialog.GetMessage(), c.text);
        EXPECT_EQ(dialog.GetWindowText(), "Kavelin");
        dialog.DestroyWindow();
    }
}

TEST_F(ControlsTest, TheWaitDialogIsPaintedInsideShowModeless)
{
    // No events are pumped after ShowModeless: the paint has to happen in it,
    // as the blocking drive call that follows would hold the event loop.
    CWaitDialog dialog;
    dialog.SetMessageId(274);
    PaintCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const bool shown = dialog.ShowModeless();
    QCoreApplication::instance()->removeEventFilter(&counter);
    ASSERT_TRUE(shown);
    EXPECT_GT(counter.paints, 0);
    dialog.DestroyWindow();
}

TEST_F(ControlsTest, TheDisableOrvaneDialogAnswersOkForYes)
{
    for (int button : {IDOK, IDCANCEL}) {
        CDisableOrvaneDialog dialog;
        std::string caption;
        CDialog::SetModalDriver([&](CDialog& d) {
            caption = d.GetWindowText();
            d.GetDlgItemAs<CButton>(button)->Click();
        });
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_EQ(caption, "Disable Orvane");
    }
}

}  // namespace
