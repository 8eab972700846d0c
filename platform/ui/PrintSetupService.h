#pragma once
// The class library's print set-up dialog goes through this service, beside
// the message boxes, so that no test ever blocks: the program uses the Qt
// page set-up dialog, tests install one of their own.

#include <memory>

#include "platform/ui/UiDefs.h"

class CWnd;

class IPrintSetupService {
public:
    virtual ~IPrintSetupService() = default;
    // Runs the print set-up modally over the owner; IDOK or IDCANCEL.
    virtual int ShowPrintSetup(CWnd* owner) = 0;
};

IPrintSetupService& GetPrintSetupService();
// Installs a service (null restores the Qt one); returns the one replaced.
std::shared_ptr<IPrintSetupService> SetPrintSetupService(std::shared_ptr<IPrintSetupService> service);
