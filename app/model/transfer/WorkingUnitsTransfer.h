#pragma once

#include "app/model/UnitConversionTable.h"
#include "app/model/transfer/ClassTransfer.h"

#include <string>
#include <vector>

namespace qvx_drive {

class WorkingUnitSettings;

// Transfer class 50: the working units and their conversion table, from and
// to the drive's stored unit block. Always writes the whole block, then reads
// the settings back into the drive-values model.
class WorkingUnitsTransfer : public ClassTransfer {
public:
    WorkingUnitsTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

    // What the last read of the working units refused: each amount of 0 or
    // below (or not a number) that the drive or the opened project holds,
    // with the amount kept in its place, one line each; false and an empty
    // text when nothing was refused. The list is emptied.
    bool TakeRefusedAmounts(std::string& notice);

private:
    struct RefusedAmount {
        int q;
        UnitConversionTable::Amount amount;
        double value;
        double kept;
    };

    // Whether the position (slot 0) and velocity (slot 1) units are linear:
    // the table's kind, unless the feedback source of the slot has a
    // calibration, whose output unit then decides.
    void LinearFlags(DriveModel& model, int kind, bool* position, bool* velocity);

    WorkingUnitSettings* m_drive;
    WorkingUnitSettings* m_edited;
    std::vector<RefusedAmount> m_refused;
};

}  // namespace qvx_drive
