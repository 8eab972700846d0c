#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <cstdint>

namespace qvx_drive {

class NetworkSettings;

// Transfer class 27: the drive's network kind, address, baud rate and IP
// address.
class NetworkTransfer : public ClassTransfer {
public:
    NetworkTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

    // The drive's code of a baud rate for a firmware network kind, and back:
    // kind 0 the index in the serial rates (0 for another rate), kind 1
    // kbit/s, other kinds 0.
    static int32_t BaudToCode(int32_t networkKind, int32_t rate);
    static int32_t CodeToBaud(int32_t networkKind, int32_t code);

private:
    // Sets, writes at once when immediate, and reads back into both records.
    bool WriteValue(int code, int32_t value, void (NetworkSettings::*set)(int32_t), bool immediate, bool verified,
                    bool baud);

    NetworkSettings* m_drive;
    NetworkSettings* m_edited;
};

}  // namespace qvx_drive
