// Dialog 378 ("Wiring Check"): the encoder wiring check runs.

#include "app/resources/WiringCheckResources.h"

namespace kv_resources {

namespace {

// Describes the message box with a Cancel button shown during the wiring check, and registers it
// on demand.
constexpr DlgControl kWiringCheckControls[] = {
    dlg::LTEXT("Checking encoder wiring.\n\nCAUTION -- The motor will be moving.\n\nPlease wait.", IDC_STATIC, 10, 10,
               166, 44),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 68, 62, 50, 14, WS_TABSTOP),
};

// DS_CENTER places the window, so the 0, 0 position has no effect. The button is centred too: (186
// - 50) / 2 = 68.
constexpr DlgTemplate kWiringCheck{IDD_WIRING_CHECK,
                                   "Wiring Check",
                                   0,
                                   0,
                                   186,
                                   86,
                                   DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                   "MS Shell Dlg",
                                   8,
                                   kWiringCheckControls};

}  // namespace

// Returns the template without registering it; that takes EnsureWiringCheckResources.
const DlgTemplate& WiringCheckTemplate()
{
    return kWiringCheck;
}

void EnsureWiringCheckResources()
{
    // Initialized on the first call only, so repeated calls add the dialog once.
    static const bool registered = [] {
        CResourceTable::Instance().AddDialog(kWiringCheck);
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
