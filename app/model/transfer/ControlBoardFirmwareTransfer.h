#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class ControlBoardFirmwareSettings;

// Transfer class 9: the firmware's version text, network kind and mode word
// (written), its missing features, interface input count and extension bank
// counts (read only).
class ControlBoardFirmwareTransfer : public ClassTransfer {
public:
    ControlBoardFirmwareTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    // Sets, writes at once when immediate, and reads back one integer word
    // into both records.
    bool WriteWord(int code, int (ControlBoardFirmwareSettings::*get)() const,
                   void (ControlBoardFirmwareSettings::*set)(int), bool perParameter, bool verified);

    ControlBoardFirmwareSettings* m_drive;
    ControlBoardFirmwareSettings* m_edited;
};

}  // namespace qvx_drive
