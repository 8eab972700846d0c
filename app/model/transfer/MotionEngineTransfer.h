#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <cstdint>

namespace qvx_drive {

class MotionEngineSettings;

// Transfer class 24: the motion engine's state as the drive reports it.
// Read only.
class MotionEngineTransfer : public ClassTransfer {
public:
    MotionEngineTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    // Writes nothing; false.
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    // Without a drive, the server's engine values become 0 instead.
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

    // The drive's status word as the model shows it when the drive offers
    // the translation: low byte 0 to 7 maps to 0, 1, 2, 3, 14, 15, 12, 13,
    // anything larger to 14.
    static int32_t TranslateStatus(int32_t driveStatus);

private:
    MotionEngineSettings* m_drive;
    MotionEngineSettings* m_edited;
};

}  // namespace qvx_drive
