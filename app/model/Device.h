#pragma once

#include "app/model/ControlSignal.h"

#include <cstdint>
#include <vector>

namespace qvx_drive {

class Sensor;

// The kinds of device.
enum DeviceKind : int32_t {
    kDeviceAuxiliaryFeedback = 0,
    kDeviceAnalogFeedback = 1,
    kDeviceAnalogGenerator = 2,
    kDeviceAnalogOutput = 3,
    kDeviceAnalogSensor = 4,
    kDeviceCommutationSensor = 5,
    kDeviceCurrentSensor = 6,
    kDeviceEmulatedEncoder = 7,
    kDeviceGeneric = 8,
    kDeviceHighSpeedCapture = 9,
    kDeviceIOBoard = 10,
    kDeviceMotorFeedback = 11,
    kDeviceSecondEncoder = 12,
    kDevicePDI = 13,
    kDevicePDO = 14,
    kDevicePWMSensor = 15,
    kDeviceStepAndDirection = 16,
    kDeviceThermistor = 17,
};

// Something attached to the drive that uses board signals: its own signal,
// the further signals it can use and those of them it uses now. The signals
// belong to the board; a device only refers to them.
class Device {
public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    int32_t GetKind() const { return m_kind; }

    // Every available signal of this device has one of the same kind and
    // index among the other's (not the reverse), the kinds are equal, the own
    // signals are both absent or of one kind and index, and the sensor counts
    // are equal. The used signals take no part.
    virtual bool Equals(const Device& other) const;
    // The own signal and both lists (the same signal objects).
    virtual void AssignFrom(const Device& other);
    // Brings the used signals up to date before they are looked at.
    virtual void UpdateUsedSignals() {}
    virtual int SensorCount() const = 0;
    // Null for an index the device does not have.
    virtual Sensor* GetSensor(int index) = 0;

    ControlSignal* GetOwnSignal() const { return m_ownSignal; }
    void SetOwnSignal(ControlSignal* signal) { m_ownSignal = signal; }
    const std::vector<ControlSignal*>& GetAvailableSignals() const { return m_availableSignals; }

    // The own signal, else the first available signal, else null.
    ControlSignal* GetSignal() const;
    // An available signal of the kind and index exists.
    bool HasSignal(int32_t kind, int32_t index) const;
    // Appends the signal to the available signals unless it is there already.
    void AddSignal(ControlSignal* signal);
    // Marks the available signal of the kind and index used or not used.
    void SetSignalUsed(int32_t kind, int32_t index, bool used);
    // The available signal of the kind and index is in the used list.
    bool IsSignalUsed(int32_t kind, int32_t index) const;
    // The own signal or the first used signal that conflicts with the signal:
    // pins that are not compatible for digital signals, the same kind and
    // index for the others. Null when none does.
    ControlSignal* FindConflictingSignal(const ControlSignal& signal);
    // The used signals followed by the own signal.
    void GetUsedSignals(std::vector<ControlSignal*>& out);

protected:
    explicit Device(int32_t kind) : m_kind(kind) {}

private:
    ControlSignal* FindAvailable(int32_t kind, int32_t index) const;

    int32_t m_kind;
    ControlSignal* m_ownSignal = nullptr;
    std::vector<ControlSignal*> m_availableSignals;
    std::vector<ControlSignal*> m_usedSignals;
};

}  // namespace qvx_drive
