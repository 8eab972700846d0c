#pragma once
// The wait cursor over the whole program while a blocking call runs. Nested
// uses stack; each End (or destructor) undoes one Begin.

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again after a message box replaced it.
    void Restore();

    static void Begin();
    static void End();
    // How many wait cursors are active now.
    static int Depth();
};
