#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Asks before it closes: Yes ends the dialog, No keeps it open.
class CConfirmDialog : public CRecorderDialog {
 public:
  int asked = 0;
  void OnOK() override {
    ++asked;
    const int answer = AfxMessageBox("Write the changes to the drive?", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) EndDialog(IDOK);
  }
};

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class DialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
  }
};

}  // namespace

TEST_F(DialogTest, AModalDialogIsAnsweredThroughTheScriptedMessageBox) {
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

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  CDialog::SetModalDriver([](CDialog& d) {
    QTest::keyClick(d.GetDlgItem(1009)->GetWidget(), Qt::Key_Escape);
  });
  CRecorderDialog cancelled;
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

  boxes->Answer(IDYES);
  CDialog::SetModalDriver([](CDialog& d) {
    QTest::keyClick(d.GetDlgItem(1001)->GetWidget(), Qt::Key_Return);
  });
  CConfirmDialog confirmed;
  EXPECT_EQ(confirmed.DoModal(), IDOK);
  EXPECT_EQ(confirmed.asked, 1);

  // A driver that leaves the dialog open is reported instead of blocking.
  CDialog::SetModalDriver([](CDialog&) {});
  CRecorderDialog left;
  EXPECT_EQ(left.DoModal(), -1);
  EXPECT_EQ(faults.size(), 1u);
}

TEST_F(DialogTest, WithoutADriverDoModalRunsItsOwnEventLoop) {
  CRecorderDialog dlg;
  QTimer::singleShot(0, [&] {
    dlg.SendMessage(WM_CLOSE);  // the title bar's close button
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);

  CRecorderDialog answered;
  QTimer::singleShot(0, [&] { answered.EndDialog(IDNO); });
  EXPECT_EQ(answered.DoModal(), IDNO);
}

TEST_F(DialogTest, AModelessWaitDialogIsPaintedBeforeABlockingCall) {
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
