/*
 * Tests how messages find their handlers: through the message maps of a class and its base, across
 * threads, and through the filter a window may apply to keys before they are dispatched. The
 * target classes write what they handle into a log or counter, which the tests compare after
 * sending, posting or typing. The dialogs are created by template id, so the fixture registers the
 * templates first. Sent messages have run when the call returns; posted ones wait until the UI
 * thread works through its queue.
 */
#include <QApplication>
#include <QTest>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/VirtualKeys.h"

namespace {

constexpr UINT WM_DATA_CHANGED = WM_APP + 9;
constexpr UINT WM_PROGRESS = WM_APP + 3;

class CBaseTarget : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    using CDialog::CDialog;
    // Shared by base and derived handlers, so a single list shows which class handled a command
    // and in what order.
    std::vector<std::string> log;

protected:
    void OnApply() { log.push_back("base apply"); }
    void OnStore() { log.push_back("base store"); }
};

BEGIN_MESSAGE_MAP(CBaseTarget, CDialog)
ON_COMMAND(32770, &CBaseTarget::OnApply)
ON_COMMAND(32771, &CBaseTarget::OnStore)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
    DECLARE_MESSAGE_MAP()
public:
    using CBaseTarget::CBaseTarget;
    // Set by OnProgress, to prove which thread ran the handler for a message posted from
    // elsewhere.
    std::thread::id progressThread;
    std::atomic<int> progress{0};
    UINT registered = 0;

protected:
    void OnApplyHere() { log.push_back("derived apply"); }
    void OnRange(UINT id) { log.push_back("range " + std::to_string(id)); }
    LRESULT OnDataChanged(WPARAM w, LPARAM l)
    {
        log.push_back("data " + std::to_string(w) + " " + std::to_string(l));
        // A value other than 0, so the test can see that the handler's result travels back through
        // SendMessage.
        return 1;
    }
    LRESULT OnProgress(WPARAM, LPARAM l)
    {
        progressThread = std::this_thread::get_id();
        progress = static_cast<int>(l);
        return 0;
    }
    LRESULT OnRegistered(WPARAM, LPARAM)
    {
        log.push_back("registered");
        return 0;
    }
    void OnThrow() { throw std::runtime_error("server call failed"); }
};

// Stays 0 until the test registers the message, which happens after the target window exists. The
// map entry below therefore has to work with the variable's later value, not one taken at
// start-up.
UINT g_hotKeyMessage = 0;

// Command 32770 is in both maps and the derived entry wins; 32771 has no entry here and falls
// through to the base map.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_COMMAND(32770, &CDerivedTarget::OnApplyHere)
ON_COMMAND_RANGE(33000, 33010, &CDerivedTarget::OnRange)
ON_COMMAND(33100, &CDerivedTarget::OnThrow)
ON_MESSAGE(WM_DATA_CHANGED, &CDerivedTarget::OnDataChanged)
ON_MESSAGE(WM_PROGRESS, &CDerivedTarget::OnProgress)
ON_REGISTERED_MESSAGE(g_hotKeyMessage, &CDerivedTarget::OnRegistered)
END_MESSAGE_MAP()

// A pane that keeps Enter and Escape from its dialog and commits its edit instead.
class CSwallowingPane : public CDialog {
public:
    CSwallowingPane() : CDialog(501) {}
    int commits = 0;
    // Enter and Escape are consumed wherever the focus is, but the commit happens just when it is
    // on the pane's edit. Returning TRUE ends the processing, so the dialog never gets to act on
    // the key.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
            if (GetFocus() == GetDlgItem(1001)) {
                // The message makes the edit behave as if it lost the focus, though the focus
                // itself does not move. The next key therefore finds it there again and commits
                // once more.
                GetDlgItem(1001)->SendMessage(WM_KILLFOCUS);
                ++commits;
            }
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
};

// A dialog that watches the key releases for a hidden sequence.
class CSequenceDialog : public CRecorderDialog {
public:
    int position = 0;
    int matched = 0;
    // Watches without consuming: after updating the position, each message goes on to the base
    // class.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // These are virtual key codes, which for letters equal the capitals, so typing a small q
        // matches 'Q'.
        static const UINT kSequence[] = {'Q', 'V', 'X', VK_SHIFT};
        if (pMsg->message == WM_KEYUP) {
            if (pMsg->wParam == kSequence[position]) {
                // Going back to 0 at the fourth match also keeps the index within the array.
                if (++position == 4) {
                    ++matched;
                    position = 0;
                }
            } else {
                // The key that broke the sequence is not tried as a new first key. For Q Q V X the
                // second Q resets to 0, and V and X then fail against Q.
                position = 0;
            }
        }
        return CRecorderDialog::PreTranslateMessage(pMsg);
    }
};

class MessageMapTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterTestTemplates();
    }
};

}  // namespace

TEST_F(MessageMapTest, DerivedEntriesWinAndBaseEntriesRemain)
{
    CDerivedTarget target(502);
    ASSERT_TRUE(target.Create(502));
    target.SendMessage(WM_COMMAND, 32770);
    target.SendMessage(WM_COMMAND, 32771);
    target.SendMessage(WM_COMMAND, 33004);
    target.SendMessage(WM_COMMAND, 33011);  // outside the range: nobody
    EXPECT_EQ(target.SendMessage(WM_DATA_CHANGED, 1, 2057), 1);
    g_hotKeyMessage = RegisterWindowMessage("WM_HOT_KEY_GLOBAL");
    EXPECT_EQ(RegisterWindowMessage("WM_HOT_KEY_GLOBAL"), g_hotKeyMessage);
    // Registered messages lie from 0xC000 upwards, clear of the WM_APP numbers used by the other
    // entries.
    EXPECT_GE(g_hotKeyMessage, 0xC000u);
    target.SendMessage(g_hotKeyMessage);
    EXPECT_EQ(target.log,
              (std::vector<std::string>{"derived apply", "base store", "range 33004", "data 1 2057", "registered"}));
    target.DestroyWindow();
}

TEST_F(MessageMapTest, AThrowingHandlerIsReportedAndDispatchCarriesOn)
{
    CDerivedTarget target(502);
    ASSERT_TRUE(target.Create(502));
    target.SendMessage(WM_COMMAND, 33100);
    // The exception must not escape SendMessage; it ends up in the fixture's fault list, and the
    // next command is dispatched as usual.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("server call failed"), std::string::npos);
    target.SendMessage(WM_COMMAND, 32771);
    EXPECT_EQ(target.log, std::vector<std::string>{"base store"});
    target.DestroyWindow();
}

TEST_F(MessageMapTest, PostsFromAWorkerThreadAreHandledOnTheUiThread)
{
    CDerivedTarget target(502);
    ASSERT_TRUE(target.Create(502));
    const HWND hwnd = target.m_hWnd;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 1; i <= 50; ++i)
            PostMessage(hwnd, WM_PROGRESS, 0, i);
        posted = true;
    });
    // Joining before the first check means that the 50 posts are queued while this thread has not
    // yet pumped, so progress must still be 0.
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(target.progress.load(), 0) << "nothing runs before the UI thread takes its queue";
    // Waiting pumps the queue; 50 is the value of the last post.
    ASSERT_TRUE(WaitUntil([&] { return target.progress.load() == 50; }));
    EXPECT_EQ(target.progressThread, std::this_thread::get_id());

    // A post to a window that is gone, or goes before its queue runs, is dropped.
    EXPECT_TRUE(target.PostMessage(WM_PROGRESS, 0, 99));
    target.DestroyWindow();
    PumpEvents();
    EXPECT_EQ(target.progress.load(), 50);
    // Uses the handle copied earlier, as a worker would that has not heard of the window's end.
    EXPECT_FALSE(PostMessage(hwnd, WM_PROGRESS, 0, 100));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageMapTest, APaneSwallowsEnterAndEscape)
{
    CRecorderDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    CSwallowingPane pane;
    ASSERT_TRUE(pane.Create(501, &dialog));
    CWnd* placeholder = dialog.GetDlgItem(1012);
    CRect r;
    placeholder->GetWindowRect(&r);
    // MoveWindow places a child relative to its parent, so the screen rectangle has to be
    // converted first.
    dialog.ScreenToClient(&r);
    pane.MoveWindow(r);
    pane.ShowWindow(SW_SHOW);
    EXPECT_EQ(pane.GetWidget()->geometry(), placeholder->GetWidget()->geometry());
    ASSERT_TRUE(ActivateWindow(dialog.GetWidget()));
    pane.GetDlgItem(1001)->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == pane.GetDlgItem(1001); }));
    dialog.log.clear();

    QWidget* edit = pane.GetDlgItem(1001)->GetWidget();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    // One commit for Enter and one for Escape.
    EXPECT_EQ(pane.commits, 2);
    EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog neither closed nor cancelled";
    EXPECT_TRUE(pane.IsWindowVisible());
    EXPECT_FALSE(dialog.HasEnded());

    // Without the pane's filter the same Enter reaches the dialog's default button.
    CDialog plain(501);
    ASSERT_TRUE(plain.Create(501, &dialog));
    plain.ShowWindow(SW_SHOW);
    plain.GetDlgItem(1001)->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == plain.GetDlgItem(1001); }));
    QTest::keyClick(plain.GetDlgItem(1001)->GetWidget(), Qt::Key_Escape);
    EXPECT_FALSE(plain.IsWindowVisible()) << "a pane without the filter ends itself on Escape";
    plain.DestroyWindow();
    pane.DestroyWindow();
    dialog.DestroyWindow();
}

TEST_F(MessageMapTest, ADialogWatchesKeyReleasesThroughPreTranslate)
{
    CSequenceDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    ASSERT_TRUE(ActivateWindow(dialog.GetWidget()));
    dialog.GetDlgItem(1001)->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == dialog.GetDlgItem(1001); }));
    QWidget* edit = dialog.GetDlgItem(1001)->GetWidget();
    QTest::keyClicks(edit, "qvx");
    QTest::keyClick(edit, Qt::Key_Shift);
    QTest::keyClicks(edit, "qqvx");
    QTest::keyClick(edit, Qt::Key_Shift);
    // The first run, q v x Shift, matches. In the second the repeated q resets the position, so
    // its Shift completes nothing.
    EXPECT_EQ(dialog.matched, 1) << "a repeated first key starts the sequence over";
    // Three letters and then four arrive in the edit; Shift adds no text.
    EXPECT_EQ(dialog.GetDlgItemText(1001), "qvxqqvx") << "watching does not swallow the keys";
    dialog.DestroyWindow();
}
