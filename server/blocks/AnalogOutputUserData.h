#pragma once

#include <cstdint>

#include "server/blocks/UserInterface.h"
#include "server/params/ParameterDescriptors.h"

class CAnalogOutputData;
class CDriveConfigurationData;
class IRequestDescriptorSource;

// The analog output user view (key 0x8001, ids 0x80010000 to 0x80010005):
// the source selection codes and offsets of the two analog outputs as the
// analog output block holds them, and each output's gain (a mantissa with a
// right shift in the block) as one number in the user units of the signal
// the output follows. The units come from a reference parameter that
// carries the same signal, looked up in the store of its own session (never
// in another server object's).
class CAnalogOutputUserData : public CUserInterface {
public:
    static constexpr uint32_t kOutputOneSource = 0x80010000;
    static constexpr uint32_t kOutputTwoSource = 0x80010001;
    static constexpr uint32_t kOutputOneOffset = 0x80010002;
    static constexpr uint32_t kOutputTwoOffset = 0x80010003;
    static constexpr uint32_t kOutputOneGain = 0x80010004;
    static constexpr uint32_t kOutputTwoGain = 0x80010005;

    void Link(CAnalogOutputData* outputs, CDriveConfigurationData* configuration, IRequestDescriptorSource* store)
    {
        analogOutputs = outputs;
        driveConfiguration = configuration;
        descriptors = store;
    }

    int32_t GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable& units) override;
    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;
    int32_t SetDoubleValue(uint32_t id, double value, const UnitScalingTable& units) override;
    int32_t GetDoubleValue(uint32_t id, double& value, const UnitScalingTable& units) override;

    // The reference parameter of a source selection code; 0 for a code
    // outside the table.
    static uint32_t FindSourceReference(uint32_t code);
    // Whether the table lists the code.
    static bool IsKnownSource(uint32_t code);
    // Adjusts the descriptor of a reference: commanded inputs convert with
    // scale 1, the command limiter input and the bi-quad filter outputs
    // convert as the loop signal the drive configuration feeds them from.
    void ResolveReferenceEntry(ParameterEntry& entry, uint32_t referenceId);

    // Mantissa and right shift -> gain in user units.
    static double ConvertGainToUserUnits(double gain, double referenceScale, const UnitScalingTable::UnitEntry& unit,
                                         int32_t rightShift);
    // Gain in user units -> mantissa and right shift: 0 when the shift fits,
    // 1 when it does not (the normalised mantissa with shift 0 then) or
    // when the gain or the unit's factor allows no conversion (nothing set).
    static int32_t ConvertGainFromUserUnits(double userGain, double referenceScale,
                                            const UnitScalingTable::UnitEntry& unit, double& gain, int32_t& rightShift);

private:
    struct Output {
        uint32_t* source;       // the 32-bit code (levels before 7)
        uint32_t* sourceUpper;  // the halves (level 7 on)
        uint32_t* sourceLower;
        uint32_t sourceId;  // id of the 32-bit code
        double* offset;
        double* gain;
        uint32_t* rightShift;
    };
    // Output 0 or 1 of a view id pair; false without linked blocks.
    bool OutputOf(uint32_t index, Output& output) const;
    ParameterEntry Descriptor(uint32_t id) const;
    uint32_t SourceCode(const Output& output) const;
    ParameterEntry ReferenceOf(const Output& output);

    CAnalogOutputData* analogOutputs = nullptr;
    CDriveConfigurationData* driveConfiguration = nullptr;
    IRequestDescriptorSource* descriptors = nullptr;
};
