/*
 * Runs Qt's page set-up dialog and maps its result to IDOK or IDCANCEL. The printer belongs to the
 * service object, so settings accepted in one dialog are still there when the next one opens.
 */
#include "platform/ui/PrintSetupService.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QWidget>

#include "platform/ui/ServiceSlot.h"
#include "platform/ui/Wnd.h"

namespace {

// The page set-up of the program's one printer, kept for the process.
class QtPrintSetupService : public IPrintSetupService {
public:
    int ShowPrintSetup(CWnd* owner) override
    {
        QWidget* parent = owner ? owner->GetWidget() : nullptr;
        // The owner may be a child control, so the dialog is parented to its top-level window;
        // without a widget it has no parent.
        QPageSetupDialog dialog(&m_printer, parent ? parent->window() : nullptr);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }

private:
    QPrinter m_printer;
};

ServiceSlot<IPrintSetupService>& Slot()
{
    static ServiceSlot<IPrintSetupService> slot(
        []() -> std::shared_ptr<IPrintSetupService> { return std::make_shared<QtPrintSetupService>(); });
    return slot;
}

}  // namespace

IPrintSetupService& GetPrintSetupService()
{
    return *Slot().Get();
}

std::shared_ptr<IPrintSetupService> SetPrintSetupService(std::shared_ptr<IPrintSetupService> service)
{
    return Slot().Set(std::move(service));
}
