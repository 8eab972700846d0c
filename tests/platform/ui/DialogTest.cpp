#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/QtMessageBoxService.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Asks before it closes: Yes ends the dialog, No keeps it open.
class CConfirmDialog : public CRecorderDialog {
public:
    int asked = 0;
    void OnOK() override
    {
        ++asked;
        const int answer = AfxMessageBox("Write the changes to the drive?", MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES)
            EndDialog(IDOK);
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class DialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterTestTemplates();
    }
};

}  // namespace

TEST_F(DialogTest, AModalDialogIsAnsweredThroughTheScriptedMessageBox)
{
    boxes->Answer(IDNO);
    boxes->Answer(IDYES);
    int visibleInDriver = 0;
    CDialog::SetModalDriver([&](CDialog& d) {
        visibleInDriver = d.IsWindowVisible();
        auto* ok = d.GetDlgItemAs<CButton>(IDOK);
        ok->Click();  // No: the dialog stays
        EXPECT_FALSE(d.HasEnded());
        ok->Click();  // Yes: it ends
    });
    CConfirmDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(visibleInDriver);
    EXPECT_EQ(dlg.asked, 2);
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Write the changes to the drive?");
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "Kavelin Test");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes->Unexpected(), 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "DoModal destroys the window before it returns";
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    CDialog::SetModalDriver([](CDialog& d) { QTest::keyClick(d.GetDlgItem(1009)->GetWidget(), Qt::Key_Escape); });
    CRecorderDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    boxes->Answer(IDYES);
    CDialog::SetModalDriver([](CDialog& d) { QTest::keyClick(d.GetDlgItem(1001)->GetWidget(), Qt::Key_Return); });
    CConfirmDialog confirmed;
    EXPECT_EQ(confirmed.DoModal(), IDOK);
    EXPECT_EQ(confirmed.asked, 1);

    // A driver that leaves the dialog open is reported instead of blocking.
    CDialog::SetModalDriver([](CDialog&) {});
    CRecorderDialog left;
    EXPECT_EQ(left.DoModal(), -1);
    EXPECT_EQ(faults.size(), 1u);
}

TEST_F(DialogTest, WithoutADriverDoModalRunsItsOwnEventLoop)
{
    CRecorderDialog dlg;
    QTimer::singleShot(0, [&] {
        dlg.SendMessage(WM_CLOSE);  // the title bar's close button
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    CRecorderDialog answered;
    QTimer::singleShot(0, [&] { answered.EndDialog(IDNO); });
    EXPECT_EQ(answered.DoModal(), IDNO);
}

TEST_F(DialogTest, AModelessWaitDialogIsPaintedBeforeABlockingCall)
{
    CRecorderDialog wait(502);
    ASSERT_TRUE(wait.Create(502));
    PaintCounter counter;
    wait.GetWidget()->installEventFilter(&counter);
    {
        CWaitCursor cursor;
        wait.ShowWindow(SW_SHOW);
        wait.UpdateWindow();
        // What a blocking call would see now: the window is drawn and the cursor waits.
        EXPECT_GT(counter.paints, 0);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(CWaitCursor::Depth(), 0);
    wait.DestroyWindow();
}

// The program's own message box, answered by a user or closed by the window
// it belongs to (the active window, when no owner is named) going away while
// it is open: a splash that times out deletes the box with its children.
TEST_F(DialogTest, TheQtMessageBoxAnswersWithTheButtonOrAsClosedWhenItsWindowGoes)
{
    struct Case {
        const char* name;
        UINT type;
        QMessageBox::StandardButton press;  // NoButton: the window goes instead
        int expected;
    };
    const Case cases[] = {
        {"Yes pressed", MB_YESNO, QMessageBox::Yes, IDYES},
        {"No pressed", MB_YESNO, QMessageBox::No, IDNO},
        {"window gone, OK box", MB_OK, QMessageBox::NoButton, IDOK},
        {"window gone, Yes/No/Cancel box", MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL},
    };
    QtMessageBoxService service;
    // A start-up splash that times out while the box is open: the box stays
    // (it is not the splash's) and is answered.
    {
        QPointer<QWidget> splash = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
        ASSERT_TRUE(ActivateWindow(splash));
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            delete splash.data();
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            stayed = box != nullptr;
            if (box)
                box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(service.Show(nullptr, "The server is not registered.", "Initialization Error", MB_OK), IDOK);
        EXPECT_TRUE(stayed) << "the box went with the splash";
        PumpEvents();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = new QWidget;
        ASSERT_TRUE(ActivateWindow(window));
        bool boxSeen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxSeen = box != nullptr && box->parentWidget() == window;
            if (box && c.press != QMessageBox::NoButton) {
                box->button(c.press)->click();
            } else {
                delete window.data();
            }
        });
        EXPECT_EQ(service.Show(nullptr, "The server is not registered.", "Initialization Error", c.type), c.expected);
        EXPECT_TRUE(boxSeen);
        delete window.data();
        PumpEvents();
    }
}
