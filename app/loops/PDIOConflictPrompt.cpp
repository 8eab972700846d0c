#include "app/loops/PDIOConflictPrompt.h"

#include "platform/ui/MessageBoxService.h"

namespace {

// Stand-in for the digital I/O conflict dialog, which is not built yet: it
// says so and refuses, so that nothing is applied over a conflict.
class NotBuiltConflictPrompt : public IPDIOConflictPrompt {
public:
    INT_PTR Run(CWnd*, qvx_drive::DriveModel&, qvx_drive::Device*) override
    {
        AfxMessageBox("The digital I/O conflict dialog is not built: a digital I/O function uses a signal this "
                      "source needs.",
                      MB_OK | MB_ICONWARNING);
        return IDCANCEL;
    }
};

NotBuiltConflictPrompt g_notBuilt;
IPDIOConflictPrompt* g_installed = nullptr;

}  // namespace

IPDIOConflictPrompt& GetPDIOConflictPrompt()
{
    return g_installed != nullptr ? *g_installed : g_notBuilt;
}

IPDIOConflictPrompt* SetPDIOConflictPrompt(IPDIOConflictPrompt* prompt)
{
    IPDIOConflictPrompt* previous = g_installed;
    g_installed = prompt;
    return previous;
}
