#pragma once

// What the jog toolbar asks of its page while a jog button is held: the
// page starts the jog on the press and stops it when the press ends. The
// toolbar knows only this, so that it and the page need not include each
// other.
class IJogControl {
public:
    virtual ~IJogControl() = default;
    virtual void StartJog(bool forward) = 0;
    virtual void StopJog() = 0;
};
