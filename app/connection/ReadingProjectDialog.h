#pragma once

// "Reading Project": the please-wait window shown, modeless, while the
// project is read from the drive; the caller creates it, reads, and
// destroys it.

#include "platform/ui/Dialog.h"

class CReadingProjectDialog : public CDialog {
public:
    explicit CReadingProjectDialog(CWnd* parent = nullptr);
    // Creates the window from its template (shown at once).
    BOOL Create();

private:
    CWnd* m_parent = nullptr;
};
