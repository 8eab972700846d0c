#pragma once
// What the command source view and its command limiter page ask of the
// application beyond the editing services: the hardware type that has no
// analog or interface command input, the private label, the Orvane option,
// the waveform generator of an open "Scope" view and the caption bar. The
// application installs its implementation at start-up; without one the
// answers are those of a plain drive with no "Scope" view open.

class ICommandSourceServices {
public:
    virtual ~ICommandSourceServices() = default;

    // The drive's hardware type offers no analog or interface command input.
    virtual bool IsHardwareType2() = 0;
    // The program runs under a private label (no "Communication Channel").
    virtual bool IsPrivateLabel() = 0;
    // The project is configured for the Orvane host library.
    virtual bool IsOrvaneEnabled() = 0;
    // Switches the option (writing it to the drive); a failed server call
    // passes on as the program's COM error exception.
    virtual void SetOrvaneEnabled(bool enabled) = 0;
    // When a view of the document "Scope" is open, turns its waveform
    // generator off. False when the drive may still take its command from
    // the generator (the user has been told), true otherwise.
    virtual bool TurnOffOpenScope() = 0;
    virtual void UpdateCaptionBar() = 0;
};

// The installed services (null until the application installs them).
ICommandSourceServices* GetCommandSourceServices();
// Installs `services` (not owned; null removes them) and returns the previous.
ICommandSourceServices* SetCommandSourceServices(ICommandSourceServices* services);
