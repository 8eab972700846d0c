#pragma once
// Two small questions: whether the firmware download should reset the drive
// after reconfiguring it (IDOK "Yes", IDCANCEL "No"), and the
// autocommutation's prompt to go on once the motor is at rest.

#include "platform/ui/Dialog.h"

class CDriveResetDialog : public CDialog {
public:
    CDriveResetDialog();
};

class COkToContinueDialog : public CDialog {
public:
    explicit COkToContinueDialog(CWnd* pParent = nullptr);
};

// The program's one prompt of the autocommutation, made on first use (no
// window may exist before the application object). Shown on the user-interface
// thread only.
COkToContinueDialog& OkToContinueDialog();
