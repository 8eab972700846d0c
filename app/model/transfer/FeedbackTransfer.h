#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <memory>

namespace qvx_drive {

class Device;
class DigitalAbsoluteEncoder;
class Encoder;
class Feedback;
class Resolver;

// Transfer class 18: the motor feedback device, built for the feedback
// hardware the firmware serves, and the commutation sensor device.
class FeedbackTransfer : public ClassTransfer {
public:
    FeedbackTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    std::unique_ptr<Feedback> BuildFeedback(int32_t modeWord, DriveModel& model);
    void AddCommutationSensor(DriveModel& model);
    // The device fields by firmware; `drive` null when the drive model has no
    // device (every field then differs and read-backs go to `edited` alone).
    bool WriteEncoder(Encoder* drive, Encoder& edited, bool immediate, bool verified);
    bool WriteAbsoluteEncoder(DigitalAbsoluteEncoder* drive, DigitalAbsoluteEncoder& edited, bool immediate,
                              bool verified);
    bool WriteResolver(Resolver* drive, Resolver& edited, bool immediate, bool verified);
    // Sets an integer field, writes it at once when immediate and reads it
    // back into the drive device (when there is one) and the edited device.
    template <class D>
    bool WriteField(int code, D* drive, D& edited, int32_t (D::*get)() const, void (D::*set)(int32_t), bool immediate,
                    bool verified);
    bool DevicesDiffer() const;
    bool CommutationSensorsDiffer() const;

    DriveModel* m_models[2];
};

}  // namespace qvx_drive
