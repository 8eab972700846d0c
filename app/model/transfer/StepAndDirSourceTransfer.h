#pragma once

#include "app/model/transfer/SourceTransfer.h"

namespace qvx_drive {

// Transfer class 40: the step-and-direction input as a configuration's
// command. Its device is a plain device on the step-and-direction input; the
// transfer moves each configuration's gearing, whose output counts are in
// the units of the configuration's command.
//
// GetRange, GetValue, GetScale, GetFormat and GetScaleDivisor take a source
// selection word: field 3 the input counts, field 4 the output counts.
class StepAndDirSourceTransfer : public SourceTransfer {
public:
    StepAndDirSourceTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool ReadFromDrive(bool verified) override;
    void GetRange(int word, double* resolution, double* minimum, double* maximum) override;
    double GetValue(int word, double displayFactor) override;
    double GetScale(int word) override;
    const FixedPointFormat* GetFormat(int word) override;
    double GetScaleDivisor(int word) override;

protected:
    bool NextSource(ControlSource& cursor) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    void AfterRevert() override;
    std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) override;
    bool WriteDevice(Device* device, int slot, int list) override;
    bool ClearSource(ControlSource& cursor, int list) override;
    bool WriteBlocks() override;

private:
    // The gearing of configuration 0 or 1 into the selected model when both
    // terms read; false only when the configuration has no command
    // calibration.
    bool ReadGearing(int configuration);
    // The edited gearing, reduced, when it differs from the drive-values
    // one. Without an edited gearing, or for the shared slots, nothing is
    // written.
    bool WriteGearing(int configuration);
    // The word of the output counts of the configuration's command.
    int OutputCountsWord(int configuration);
};

}  // namespace qvx_drive
