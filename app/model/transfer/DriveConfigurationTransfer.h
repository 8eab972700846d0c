#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <cstdint>

namespace qvx_drive {

class CommandConfiguration;
class ControlSource;
class DriveConfigurationSettings;

// Transfer class 13: the drive configuration: both command configurations
// (packed word, source slots, filter placements), the shared sources, the
// device function flags and the second-configuration, second-gain-set and
// stand-alone switches.
class DriveConfigurationTransfer : public ClassTransfer {
public:
    DriveConfigurationTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int selectEdited) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;

    // The drive's source code of a source in a slot; `pwmVariant` is
    // function flag 6 of the record the source belongs to.
    static int32_t EncodeSource(const ControlSource& source, int slot, bool pwmVariant);
    // The source a code read from the drive names; codes 16 and 17 also give
    // function flag 6 (`pwmVariant` set, `hasVariant` true). A code the table
    // does not know gives kind 12, index 0, which writes back as 38.
    static ControlSource DecodeSource(int32_t code, bool* hasVariant, bool* pwmVariant);
    // The packed configuration word of configuration 0 or 1.
    static int32_t PackConfiguration(const CommandConfiguration& configuration, int number);
    // Loop kind, limiter mode, option value and gain set from a packed word.
    static void UnpackConfiguration(int32_t word, CommandConfiguration& configuration);
    // The function-flag mask of 0x2F0011 or 0x2F0063 built from the record,
    // and applied to it.
    static int32_t BuildFlagMask(const DriveConfigurationSettings& record, int code);
    static void ApplyFlagMask(DriveConfigurationSettings& record, int code, int32_t mask);

private:
    bool WriteConfiguration(int number, bool immediate, bool verified);
    bool WriteSharedSlot(int slot, int firstCode, int secondCode, bool immediate, bool verified);
    void ReadConfiguration(DriveConfigurationSettings& record, int number);
    // Reads a source code and stores the source it names into the slot.
    bool ReadSourceCode(int code, DriveConfigurationSettings& record, int slot, CommandConfiguration* configuration);
    bool CanOptionsApply(DriveModel& model) const;

    DriveConfigurationSettings* m_drive;
    DriveConfigurationSettings* m_edited;
};

}  // namespace qvx_drive
