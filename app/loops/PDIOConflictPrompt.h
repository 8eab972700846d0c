#pragma once

// How a source pane asks the user about programmable digital I/O functions
// that hold a signal its source needs: the digital I/O conflict dialog, shown
// modally over `parent` for the edited model and the device that serves the
// source. The application installs the dialog at start-up; IDOK means the
// user accepted.
//
// Until the dialog exists, the installed default is a stand-in that tells the
// user plainly that it is not built and answers IDCANCEL, so that a source
// whose signal is taken is never applied over the conflict.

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

// The installed prompt; the stand-in when none is installed.
IPDIOConflictPrompt& GetPDIOConflictPrompt();
// Installs `prompt` (not owned; null brings the stand-in back) and returns
// the previous one (null for the stand-in).
IPDIOConflictPrompt* SetPDIOConflictPrompt(IPDIOConflictPrompt* prompt);
