/*
 * Holds the single replaceable route by which a pane asks about digital I/O conflicts: callers get
 * the installed prompt, or the file's own object that runs the modal dialog when none is
 * installed.
 */
#include "app/loops/PDIOConflictPrompt.h"

#include "app/loops/PDIOConflictDlg.h"

namespace {

// The digital I/O conflicts dialog, modal over the pane.
class DialogConflictPrompt : public IPDIOConflictPrompt {
public:
    INT_PTR Run(CWnd* parent, qvx_drive::DriveModel& edited, qvx_drive::Device* device) override
    {
        CPDIOConflictDlg dialog(parent);
        dialog.SetConflict(&edited, device);
        return dialog.DoModal();
    }
};

DialogConflictPrompt g_dialog;
IPDIOConflictPrompt* g_installed = nullptr;

}  // namespace

IPDIOConflictPrompt& GetPDIOConflictPrompt()
{
    return g_installed != nullptr ? *g_installed : g_dialog;
}

IPDIOConflictPrompt* SetPDIOConflictPrompt(IPDIOConflictPrompt* prompt)
{
    IPDIOConflictPrompt* previous = g_installed;
    // Only the pointer is kept, so a prompt must be uninstalled before it is destroyed.
    g_installed = prompt;
    return previous;
}
