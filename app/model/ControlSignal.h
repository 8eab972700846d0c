#pragma once

#include <cstdint>

namespace qvx_drive {

// The kinds of board signal; each has its own class.
enum SignalKind : int32_t {
    kSignalAnalogInput = 0,
    kSignalAnalogOutput = 1,
    kSignalCaptureInput = 2,
    kSignalCommutationInput = 3,
    kSignalCommutationTiming = 4,
    kSignalCurrentSense = 5,
    kSignalDigitalInput = 6,
    kSignalDigitalOutput = 7,
    kSignalEncoderInput = 8,
    kSignalEncoderOutput = 9,
    kSignalExtenderBus = 10,
    kSignalIndexInput = 11,
    kSignalPWMInput = 12,
    kSignalPWMDirInput = 13,
    kSignalStepAndDirInput = 14,
    kSignalThermistorInput = 15,
    kSignalNone = 16,
};

// One hardware resource of a board that a device can use, named by kind and
// index. Signals live on the heap in the list that built them and are shared
// by pointer, never copied.
class ControlSignal {
public:
    // Kind none, index 0.
    ControlSignal();
    ControlSignal(const ControlSignal&) = delete;
    ControlSignal& operator=(const ControlSignal&) = delete;
    virtual ~ControlSignal() = default;

    int32_t GetKind() const { return m_kind; }
    int32_t GetIndex() const { return m_index; }

    // Same kind and index.
    bool Equals(const ControlSignal& other) const;
    // Everything but the analog inputs and outputs, the current sense and the
    // thermistor input (the default kind none counts as digital).
    bool IsDigital() const;

protected:
    ControlSignal(int32_t kind, int32_t index);

private:
    int32_t m_kind;
    int32_t m_index;
};

}  // namespace qvx_drive
