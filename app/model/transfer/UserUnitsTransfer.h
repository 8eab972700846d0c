#pragma once

#include "app/model/transfer/ClassTransfer.h"

namespace qvx_drive {

class UnitDefinition;
class UserUnitSettings;

// Transfer class 45: the two stored unit sets (user units and load units)
// with their labels and scales, from and to the drive's stored unit block.
// Always writes the whole block, then reads the settings back into the
// drive-values model.
class UserUnitsTransfer : public ClassTransfer {
public:
    UserUnitsTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    // Set 0 into the high bytes and its own codes, set 1 into the low bytes.
    bool WriteUnitSet(int set, const UnitDefinition& definition);
    void ReadUnitSet(UserUnitSettings& settings, int set, int kind);

    UserUnitSettings* m_drive;
    UserUnitSettings* m_edited;
};

}  // namespace qvx_drive
