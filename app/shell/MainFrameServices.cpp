#include "app/shell/MainFrameServices.h"

#include <string>
#include <vector>

#include "app/shell/Kavelin300App.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/TimerService.h"

namespace {

// Finishing a connection is the main frame's connection flow; without the
// frame the timer only ends itself.
void PostConnectTimerProc(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
    ::KillTimer(hWnd, nIDEvent);
}

}  // namespace

void IMainFrameServices::CloseOtherViews(CDocument* keep)
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    for (CDocTemplate* docTemplate : app->GetDocTemplates()) {
        std::string name;
        docTemplate->GetDocString(name, CDocTemplate::docName);
        if (name == "Scope" || name == "Help")
            continue;
        // A copy: closing a document takes it out of the template's list.
        const std::vector<CDocument*> documents = docTemplate->GetDocuments();
        for (CDocument* document : documents) {
            if (document != keep)
                document->OnCloseDocument();
        }
    }
}

TIMERPROC IMainFrameServices::GetPostConnectTimerProc()
{
    return &PostConnectTimerProc;
}
