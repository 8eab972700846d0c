// What start-up needs of the window layer: the application's message box
// hook behind AfxMessageBox, and a document opened with a path that may refuse.

#include <QApplication>
#include <QLineEdit>

#include "ShellFixture.h"
#include "platform/ui/AppName.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MDIChildWndEx.h"
#include "platform/ui/MDIFrameWndEx.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

namespace shell_test {
namespace {

// Answers the box itself and shows nothing. Each call is kept as "text|type|prompt id", and
// IDRETRY is an answer a Yes/No box cannot give, so getting it back proves that the hook decided.
class HookedApp : public CWinApp {
public:
    HookedApp() : CWinApp("Layer Hooks") {}
    int DoMessageBox(const std::string& text, UINT nType, UINT nIDPrompt) override
    {
        seen.push_back(text + "|" + std::to_string(nType) + "|" + std::to_string(nIDPrompt));
        return IDRETRY;
    }
    std::vector<std::string> seen;
};

// The template creates the documents itself, so the test holds no object before the open runs. The
// path list and the accept switch are therefore static; they outlive each document and must be set
// or cleared by the test.
class OpeningDoc : public CDocument {
    DECLARE_DYNCREATE(OpeningDoc)
public:
    BOOL OnOpenDocument(const char* path) override
    {
        // Recorded before the answer, so a refused path is listed too.
        opened.push_back(path);
        return accept;
    }
    static inline std::vector<std::string> opened;
    static inline bool accept = true;
};
IMPLEMENT_DYNCREATE(OpeningDoc)

class PlainView : public CView {
    DECLARE_DYNCREATE(PlainView)
};
IMPLEMENT_DYNCREATE(PlainView)

class LayerHooksTest : public ShellTest {};

TEST_F(LayerHooksTest, AfxMessageBoxGoesThroughTheApplicationWhileOneExists)
{
    AfxSetAppName("Layer Hooks");
    // No application object exists yet, so this box reaches the scripted service directly.
    EXPECT_EQ(AfxMessageBox("before", MB_OK), IDOK);
    {
        HookedApp app;
        EXPECT_EQ(AfxMessageBox("through the hook", MB_YESNO, 77), IDRETRY);
        EXPECT_EQ(app.seen, std::vector<std::string>{"through the hook|" + std::to_string(MB_YESNO) + "|77"});
    }
    {
        CWinApp plain("Layer Hooks");
        EXPECT_EQ(AfxMessageBox("default hook", MB_OK | MB_ICONWARNING), IDOK);
    }
    // Two boxes out of three calls: the one the hook answered never reached the service.
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "before");
    EXPECT_EQ(boxes->ShownBoxes()[1].text, "default hook");
    EXPECT_EQ(boxes->ShownBoxes()[1].caption, "Layer Hooks");
    EXPECT_EQ(boxes->ShownBoxes()[1].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
}

TEST_F(LayerHooksTest, ADocumentOpenedWithAPathMayRefuseAndItsFrameGoes)
{
    CWinApp app("Layer Hooks");
    auto* frame = new CMDIFrameWndEx;
    ASSERT_TRUE(frame->LoadFrame(128));
    app.m_pMainWnd = frame;
    auto* docs =
        new CMultiDocTemplate(700, RUNTIME_CLASS(OpeningDoc), RUNTIME_CLASS(CMDIChildWndEx), RUNTIME_CLASS(PlainView));
    app.AddDocTemplate(docs);
    OpeningDoc::opened.clear();

    OpeningDoc::accept = true;
    CDocument* accepted = docs->OpenDocumentFile("/projects/a.kdf");
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->GetPathName(), "/projects/a.kdf");
    EXPECT_EQ(frame->GetMDIChildren().size(), 1u);

    OpeningDoc::accept = false;
    EXPECT_EQ(docs->OpenDocumentFile("/projects/b.kdf"), nullptr);
    // Pumped before counting, so that deletions left to the event loop have run.
    PumpEvents();
    EXPECT_EQ(OpeningDoc::opened, (std::vector<std::string>{"/projects/a.kdf", "/projects/b.kdf"}));
    EXPECT_EQ(docs->GetDocuments().size(), 1u) << "the refused document is gone";
    EXPECT_EQ(frame->GetMDIChildren().size(), 1u) << "and so is its frame";

    // Without a path the document is new, not opened.
    EXPECT_NE(docs->OpenDocumentFile(nullptr), nullptr);
    // Still two paths, and accept is still false here: the new document was made without asking
    // OnOpenDocument at all.
    EXPECT_EQ(OpeningDoc::opened.size(), 2u);

    app.CloseAllDocuments(TRUE);
    frame->DestroyWindow();
    // Cleared while the application still exists, so it does not keep a pointer to the destroyed
    // frame.
    app.m_pMainWnd = nullptr;
    PumpEvents();
}

TEST_F(LayerHooksTest, AFocusChangeAfterAMainFrameIsDestroyedTouchesNothingOfIt)
{
    auto* frame = new CMDIFrameWndEx;
    ASSERT_TRUE(frame->LoadFrame(128));
    frame->ShowWindow(SW_SHOW);
    // The frame object goes at once, its widget only with the next deferred deletions.
    frame->DestroyWindow();
    QLineEdit other;
    // Emitted by hand before any pumping, while the frame's widget still awaits deletion. The test
    // has no expectation after this; it passes by surviving the signal and the deletions that
    // follow.
    emit qApp->focusChanged(nullptr, &other);
    PumpEvents();
}

}  // namespace
}  // namespace shell_test
