/*
 * Holds the program's single message box service and routes AfxMessageBox to it. A text goes to
 * the application object if one exists, else to the service with no owner; a string table id is
 * loaded as text first.
 */
#include "platform/ui/MessageBoxService.h"

#include "platform/ui/AppName.h"
#include "platform/ui/QtMessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ServiceSlot.h"
#include "platform/ui/WinApp.h"

namespace {

ServiceSlot<IMessageBoxService>& Slot()
{
    static ServiceSlot<IMessageBoxService> slot(
        []() -> std::shared_ptr<IMessageBoxService> { return std::make_shared<QtMessageBoxService>(); });
    return slot;
}

}  // namespace

IMessageBoxService& GetMessageBoxService()
{
    // The slot keeps the service alive until it is replaced.
    return *Slot().Get();
}

std::shared_ptr<IMessageBoxService> SetMessageBoxService(std::shared_ptr<IMessageBoxService> service)
{
    return Slot().Set(std::move(service));
}

int AfxMessageBox(const std::string& text, UINT nType, UINT nIDHelp)
{
    // The application decides caption and owner while it exists.
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, nType, nIDHelp);
    // The shared pointer is held through the call, so replacing the service while the box is open
    // cannot destroy it.
    const std::shared_ptr<IMessageBoxService> service = Slot().Get();
    return service->Show(nullptr, text, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType, nIDHelp);
}
