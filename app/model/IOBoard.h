#pragma once

#include "app/model/Device.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qvx_drive {

// The I/O extension board on the control board's extender bus: modules of
// analog inputs (type 0), analog outputs (1), digital inputs (6) and digital
// outputs (7), each adding a fixed number of signals to the board's list.
// The list is the board's own once it has built signals; a board copied from
// another shares the other's signal objects and never deletes them.
class IOBoard : public Device {
public:
    // Signals per module of each type.
    static constexpr int32_t kAnalogInputsPerModule = 4;
    static constexpr int32_t kAnalogOutputsPerModule = 2;
    static constexpr int32_t kDigitalInputsPerModule = 16;
    static constexpr int32_t kDigitalOutputsPerModule = 16;
    // Most modules of one type a board is given, whatever maximum the drive
    // reports.
    static constexpr int32_t kModuleLimit = 64;

    IOBoard();
    ~IOBoard() override;

    // 0 for a type other than 0, 1, 6 or 7.
    int32_t GetMaximumModules(int32_t type) const;
    int32_t GetModuleCount(int32_t type) const;
    int32_t GetSignalCount(int32_t type) const;
    // Other types are ignored.
    void SetMaximumModules(int32_t type, int32_t count);
    // Sets the type's modules and rebuilds its signals with indexes 0 upward;
    // a count above the type's maximum (as unsigned) is ignored. A board that
    // shares another's signals first replaces them by signals of its own.
    void SetModuleCount(int32_t type, int32_t count);

    bool OwnsSignals() const { return m_ownsSignals; }
    const std::vector<ControlSignal*>& GetSignals() const { return m_signals; }

    bool Equals(const Device& other) const override;
    // A board that is device-equal is copied with CopyFrom.
    void AssignFrom(const Device& other) override;
    // The device part and the counts; a board that does not own its list
    // takes the other's signal objects (shared, not owned).
    void CopyFrom(const IOBoard& other);
    // Marks extender-bus lines 1 to 3 used as the module types need them.
    void UpdateUsedSignals() override;
    // Zeroes the signal counts; deletes the signals only when owned.
    void ReleaseSignals();

    int SensorCount() const override { return 0; }
    Sensor* GetSensor(int) override { return nullptr; }

private:
    static int SlotOf(int32_t type);
    static ControlSignal* MakeSignal(int slot, int32_t index);
    void TakeOwnership();

    std::array<int32_t, 4> m_maximumModules{};
    std::array<int32_t, 4> m_moduleCounts{};
    std::array<int32_t, 4> m_signalCounts{};
    bool m_ownsSignals = false;
    std::vector<ControlSignal*> m_signals;
};

}  // namespace qvx_drive
