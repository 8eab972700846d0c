#pragma once

#include "app/model/ControlSignal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qvx_drive {

// The control board: its serial number, its I/O and resource counts and its
// signals. The record that built a signal owns it; the edited model's record
// shares the drive model's signal objects (CopyFrom).
class ControlBoardSettings {
public:
    // The I/O count types.
    enum IoType : int {
        kIoAnalogInputs = 0,
        kIoAnalogOutputs = 1,
        kIoDigitalInputs = 2,
        kIoDigitalOutputs = 3,
    };
    // Most signals SetIoCount makes of one type.
    static constexpr int32_t kMaxIoSignals = 64;
    // The capture index FindCaptureUsingInput gives when no capture uses the
    // input.
    static constexpr int kNoCapture = 3;

    ControlBoardSettings() = default;
    ControlBoardSettings(const ControlBoardSettings&) = delete;
    ControlBoardSettings& operator=(const ControlBoardSettings&) = delete;
    ~ControlBoardSettings();

    // The I/O counts, every signal of this list being the same object in the
    // other's list under its kind and index, the resource counts and the
    // serial number.
    bool Equals(const ControlBoardSettings& other) const;
    // Serial number and I/O counts; a record that does not own signals takes
    // the other's list (the same objects); then the resource counts.
    void CopyFrom(const ControlBoardSettings& other);

    const std::string& GetSerialNumber() const { return m_serialNumber; }
    void SetSerialNumber(const std::string& text) { m_serialNumber = text; }

    // Type 0 to 3 (others are ignored and read 0). Stores the count and makes
    // the type's signals with indexes 0 to count - 1 that the list lacks
    // (at most kMaxIoSignals).
    void SetIoCount(int type, int32_t count);
    int32_t GetIoCount(int type) const;
    // Index 0 to 3 (others are ignored and read 0).
    void SetResourceCount(int index, int32_t value);
    int32_t GetResourceCount(int index) const;

    // Appends a signal this record owns from now on.
    void AddSignal(std::unique_ptr<ControlSignal> signal);
    bool OwnsSignals() const { return m_ownsSignals; }
    const std::vector<ControlSignal*>& GetSignals() const { return m_signals; }
    // The first signal of the kind and index, null when none.
    ControlSignal* FindSignal(int32_t kind, int32_t index) const;
    bool HasSignalKind(int32_t kind) const;

    // The capture input (0 to 2) whose first signal uses digital input n,
    // kNoCapture when none does or n is not below the digital-input count.
    int FindCaptureUsingInput(int input) const;
    // Resource counts 0 and 3 are both non-zero.
    bool HasMotionEngineStorage() const { return m_resourceCounts[0] != 0 && m_resourceCounts[3] != 0; }

private:
    // The fields Equals and CopyFrom treat alike; the signals are handled by
    // hand.
    static constexpr auto Fields()
    {
        return std::tuple{&ControlBoardSettings::m_serialNumber, &ControlBoardSettings::m_ioCounts,
                          &ControlBoardSettings::m_resourceCounts};
    }
    static bool IsIndex(int index) { return index >= 0 && index < 4; }

    std::string m_serialNumber;
    std::array<int32_t, 4> m_ioCounts{};
    std::array<int32_t, 4> m_resourceCounts{};
    bool m_ownsSignals = false;
    std::vector<ControlSignal*> m_signals;
    // The signals this record built; shared ones are not here.
    std::vector<std::unique_ptr<ControlSignal>> m_ownedSignals;
};

}  // namespace qvx_drive
