#pragma once

// How a source pane asks the user about programmable digital I/O functions
// that hold a signal its source needs: the digital I/O conflict dialog, shown
// modally over `parent` for the edited model and the device that serves the
// source. IDOK means the user accepted and the drive no longer holds those
// functions. Tests install their own prompt in place of the dialog.

#include "platform/ui/UiDefs.h"

class CWnd;

namespace qvx_drive {
class Device;
class DriveModel;
}  // namespace qvx_drive

class IPDIOConflictPrompt {
public:
    virtual ~IPDIOConflictPrompt() = default;
    // IDOK when the user accepts, else IDCANCEL.
    virtual INT_PTR Run(CWnd* parent, qvx_drive::DriveModel& edited, qvx_drive::Device* device) = 0;
};

// The installed prompt; the digital I/O conflicts dialog when none is.
IPDIOConflictPrompt& GetPDIOConflictPrompt();
// Installs `prompt` (not owned; null brings the dialog back) and returns
// the previous one (null for the dialog).
IPDIOConflictPrompt* SetPDIOConflictPrompt(IPDIOConflictPrompt* prompt);
