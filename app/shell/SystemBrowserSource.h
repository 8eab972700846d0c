#pragma once
// What the System Browser reads to decide its nodes: the drive-values model
// (each value after its transfer class is ensured), the server's cached
// parameters, the motion-engine commander and the motion cache. The program's
// source reads the application's objects (AppSystemBrowserSource); tests give
// their own. Any reading may throw the program's COM error.

#include <string>

namespace qvx_drive {
class Move;
}

class ISystemBrowserSource {
public:
    virtual ~ISystemBrowserSource() = default;

    virtual bool IsProjectLoaded() = 0;
    // Transfer 44: the first text of the user parameter settings.
    virtual std::string DriveName() = 0;
    // Transfer 26: the motor settings' first and second texts.
    virtual std::string MotorName() = 0;
    virtual std::string MotorSecondText() = 0;
    // Transfer 8: the count of I/O group 0..3; a signal of a kind at index 0.
    virtual int IoGroupCount(int group) = 0;
    virtual bool HasSignal(int kind, int index) = 0;
    // Transfer 9.
    virtual bool LacksFeature(int feature) = 0;
    virtual int FirmwareNetworkKind() = 0;
    // Transfer 27: the first value of the network settings.
    virtual int NetworkFirstValue() = 0;
    // Transfer 13.
    virtual bool ConfigurationOneEnabled() = 0;
    virtual bool GainSetOneEnabled() = 0;
    virtual int SourceInSlot(int slot) = 0;
    // Transfer 24: the first flag of the motion engine settings.
    virtual bool SequencesEnabled() = 0;
    virtual bool MotionEngineSupported() = 0;
    // A server value (IPellix::GetParameterValueInt of the cached parameters).
    virtual long ServerValue(long code) = 0;
    // The name of index n of area 0 (empty: none), the display name of
    // sequence n of area 1 (empty: no such sequence). The tree loads the
    // motion cache for these with its suppression flag set.
    virtual std::string IndexName(int number) = 0;
    virtual std::string SequenceName(int number) = 0;
    // The number of the index a move notification is about (-1: not an index).
    virtual int IndexNumberOf(qvx_drive::Move* move) = 0;
};
