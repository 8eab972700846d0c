#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <cstdint>

namespace qvx_drive {

class DeviceLists;
class PDIO;

// Transfer class 28: the functions and active levels of the control board's
// digital inputs and outputs. The drive keeps one bit mask per event or
// function (bit i for input or output i); the models keep one device per
// input (PDI) and output (PDO) in the option list, with the events and
// functions assigned to it. Only the first 32 inputs and outputs fit the
// masks; those beyond are not represented.
class PDIODeviceTransfer : public ClassTransfer {
public:
    // Inputs and outputs a 32-bit mask can represent.
    static constexpr int kMaxMaskBits = 32;

    PDIODeviceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    // Each changed mask and level set and written on its own, then the
    // drive-values model read back from the server's values.
    bool WriteToDrive(bool perParameter, bool verified) override;
    // Rebuilds the selected model's function lists and levels from the masks;
    // true when no input or output device differs between the models.
    bool ReadIntoModel(int selectEdited) override;
    // The state poll of the inputs and outputs; false without a connection.
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

private:
    // Input (false) or output (true) i of the model: its device, or null.
    static PDIO* Find(DriveModel& model, bool output, int i);
    // As Find, adding a new device to the option list when there is none;
    // null when the board lacks the signal.
    static PDIO* FindOrCreate(DriveModel& model, bool output, int i);
    // The model's input or output count, bounded to the mask's width.
    static int Count(DriveModel& model, bool output);
    // Both models have a device for some input or output and they are
    // unequal.
    bool AnyDeviceDiffers();
    // Sets and writes the mask when the server's value can be read and
    // differs; false when the set or write fails.
    bool WriteMask(int code, uint32_t mask);

    DeviceLists* m_driveDevices;
    DeviceLists* m_editedDevices;
};

}  // namespace qvx_drive
