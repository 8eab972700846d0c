// Dialog 302 ("AutoCommutation"): the progress of an auto-commutation run.

#include "app/resources/AutoCommResources.h"

namespace kv_resources {

namespace {

// With the id IDCANCEL, the button, the Escape key and the caption's close box all reach the
// dialog as the same command under standard dialog handling.
constexpr DlgControl kProgressControls[] = {
    dlg::LTEXT("AutoCommutation in Progress:", IDC_STATIC, 10, 10, 160, 8),
    dlg::CONTROL("", IDC_AUTOCOMM_PROGRESS, CtlKind::Progress, WS_BORDER, 10, 24, 200, 12),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 85, 44, 50, 14, WS_TABSTOP),
};

constexpr DlgTemplate kProgress{IDD_AUTOCOMM_PROGRESS,
                                "AutoCommutation",
                                0,
                                0,
                                220,
                                66,
                                DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "MS Shell Dlg",
                                8,
                                kProgressControls};

}  // namespace

// The template has static storage, so the reference stays valid for the whole run.
const DlgTemplate& AutoCommProgressTemplate()
{
    return kProgress;
}

void EnsureAutoCommResources()
{
    // The initializer of a local static runs once, even with concurrent first calls, so later
    // calls add nothing. The boolean exists only to trigger it.
    static const bool registered = [] {
        CResourceTable::Instance().AddDialog(kProgress);
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
