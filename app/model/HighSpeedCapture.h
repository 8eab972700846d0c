#pragma once

#include "app/model/Device.h"
#include "app/model/SignalEntry.h"

#include <cstdint>

namespace qvx_drive {

// The high-speed position capture on a capture input: what it captures (an
// entry of the drive's scope signals, not owned) and its two settings, with
// the last captured value.
class HighSpeedCapture : public Device {
public:
    HighSpeedCapture() : Device(kDeviceHighSpeedCapture) {}

    // Device equality, equal settings, and the same or equal captured signal.
    bool Equals(const Device& other) const override;
    // Only from a Device-equal capture: CopyFrom.
    void AssignFrom(const Device& other) override;
    int SensorCount() const override { return 0; }
    Sensor* GetSensor(int) override { return nullptr; }

    // The device part and the three settings (the signal entry is shared).
    void CopyFrom(const HighSpeedCapture& other);

    int32_t GetCaptureSetting() const { return m_captureSetting; }
    void SetCaptureSetting(int32_t value) { m_captureSetting = value; }
    const SignalEntry* GetCapturedSignal() const { return m_capturedSignal; }
    void SetCapturedSignal(const SignalEntry* entry) { m_capturedSignal = entry; }
    int32_t GetCaptureOption() const { return m_captureOption; }
    void SetCaptureOption(int32_t value) { m_captureOption = value; }
    int32_t GetCapturedRawValue() const { return m_capturedRawValue; }
    void SetCapturedRawValue(int32_t value) { m_capturedRawValue = value; }
    double GetCapturedValue() const { return m_capturedValue; }
    void SetCapturedValue(double value) { m_capturedValue = value; }

private:
    int32_t m_captureSetting = 0;
    const SignalEntry* m_capturedSignal = nullptr;
    int32_t m_captureOption = 0;
    int32_t m_capturedRawValue = 0;
    double m_capturedValue = 0;
};

}  // namespace qvx_drive
