#pragma once

#include "app/model/Device.h"
#include "app/model/Sensor.h"

#include <cstdint>
#include <memory>

namespace qvx_drive {

// The feedback type codes.
enum FeedbackType : int32_t {
    kFeedbackEncoder = 0,
    kFeedbackResolver = 1,
    kFeedbackInterpolatedEncoder = 2,
    kFeedbackDigitalAbsolute = 3,
    kFeedbackDigitalAbsoluteOther = 4,
};

// A position feedback device (the motor's or the auxiliary one): its unit
// and resolution give a position and a velocity sensor whose calibrations
// turn drive counts into the unit. The sensors are made on first request and
// dropped whenever the unit or a count factor changes.
class Feedback : public Device {
public:
    ~Feedback() override;

    // Device equality, then EqualsFeedback.
    bool Equals(const Device& other) const override;
    // Only between Device-equal devices: CopyFeedback.
    void AssignFrom(const Device& other) override;
    // 2 for the motor feedback, 1 otherwise.
    int SensorCount() const override { return GetKind() == kDeviceMotorFeedback ? 2 : 1; }
    // 0 the position sensor, 1 the velocity sensor; null without a unit, a
    // signal, or (velocity) a registered unit per second.
    Sensor* GetSensor(int index) override;

    // Device assignment, type, unit and resolution; the sensors are dropped.
    virtual void CopyFeedback(const Feedback& other);
    // Device equality, the same type, signal object, unit and resolution.
    virtual bool EqualsFeedback(const Feedback& other) const;
    virtual double GetLinesPerUnit() const { return m_resolution; }
    virtual double GetVelocityCountsPerUnit() const = 0;
    virtual double GetPositionCountsPerUnit() const = 0;

    int32_t GetType() const { return m_type; }
    // Unit-registry id of the position unit, -1 for none.
    int32_t GetUnit() const { return m_unitId; }
    void SetUnit(int32_t unitId);
    double GetResolution() const { return m_resolution; }
    void SetResolution(double linesPerUnit);

protected:
    Feedback(int32_t kind, int32_t type);
    void DropSensors();

private:
    std::unique_ptr<Sensor> MakePositionSensor() const;
    std::unique_ptr<Sensor> MakeVelocitySensor() const;

    int32_t m_type;
    int32_t m_unitId = -1;
    double m_resolution = 0;
    std::unique_ptr<Sensor> m_positionSensor;
    std::unique_ptr<Sensor> m_velocitySensor;
};

// A new feedback device of the type: an encoder (0, 2) of the device kind, a
// resolver (1) or a digital absolute encoder (3, 4), both of kind 11. Null
// for any other type.
std::unique_ptr<Feedback> CreateFeedback(int32_t kind, int32_t type);

}  // namespace qvx_drive
