/*
 * Describes the temperature protection settings as constant tables that the constructor passes to
 * the base class. The member table fixes the type of each id, the small row functions add the
 * scale and range that a kind of value shares, and the layouts place the rows at the sub-indices
 * of a feature level, with the project key of each.
 */
#include "server/blocks/AmplifierTemperatureData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace amplifier_temperature_data {

using B = CAmplifierTemperatureData;

constexpr MemberDecl kMembers[] = {
    {0x1B0000, wire::kS16, wire::kDouble, Member<&B::driveAnalogTemperatureDisableLevel>},
    {0x1B0001, wire::kS16, wire::kDouble, Member<&B::driveAnalogTemperatureEnableLevel>},
    {0x1B0002, wire::kS32, wire::kDouble, Member<&B::externalAnalogTemperatureDisableLevel>},
    {0x1B0003, wire::kS32, wire::kDouble, Member<&B::externalAnalogTemperatureEnableLevel>},
    {0x1B0004, wire::kU16, wire::kU16, Member<&B::thermistorEnableResistance>},
    {0x1B0005, wire::kU16, wire::kU16, Member<&B::thermistorDisableResistance>},
    {0x1B0006, wire::kU16, wire::kU16, Member<&B::thermistorConfigurationOption>},
};

constexpr LayoutRow kCommon =
    Row().Object(0x2054, 0x54).Access(3).Scale(1.0).Unit(1).Section("Drive Parameters Section");

// The drive sensor's levels are fractions in counts of 2^-14 (at most
// 32767 counts), the external sensor's in 16.16 fixed point.
constexpr double kLargestDriveLevel = 1.99993896484375;
// This is 2147483647 / 65536, the largest signed 32-bit count. The range is symmetric, so the most
// negative count, -32768.0, lies outside it.
constexpr double kLargestExternalLevel = 32767.9999847412;
constexpr LayoutRow DriveLevel(uint32_t id)
{
    // The default 0.8 is 13107.2 counts, so a whole count can only come close to it. Negative
    // levels are out of range although the wire word is signed.
    return Row(id).Scale(PowerOfTwo(-14)).Range(0.0, kLargestDriveLevel);
}
constexpr LayoutRow ExternalLevel(uint32_t id)
{
    return Row(id).Scale(PowerOfTwo(-16)).Range(-kLargestExternalLevel, kLargestExternalLevel);
}
constexpr LayoutRow Ohms(uint32_t id)
{
    // The range is the whole unsigned 16-bit word, and the default resistances of 65535 sit at its
    // top.
    return Row(id).Range(0, 65535);
}

constexpr auto kLevel1 =
    MakeLayout(kCommon, {
                            DriveLevel(0x1B0000).Sub(1).Keys("Drive_Analog_Temperature_Disable_Level"),
                            DriveLevel(0x1B0001).Sub(2).Keys("Drive_Analog_Temperature_Enable_Level"),
                            ExternalLevel(0x1B0002).Sub(3).Keys("External_Analog_Temperature_Disable_Level"),
                            ExternalLevel(0x1B0003).Sub(4).Keys("External_Analog_Temperature_Enable_Level"),
                        });

// Shared by the layouts of levels 17 and 34, so both keep the external levels at sub-indices 1 and
// 2. Up to level 16 the same ids are at 3 and 4.
constexpr LayoutRow kExternalLevels[] = {
    ExternalLevel(0x1B0002).Sub(1).Keys("External_Analog_Temperature_Disable_Level"),
    ExternalLevel(0x1B0003).Sub(2).Keys("External_Analog_Temperature_Enable_Level"),
};
constexpr auto kLevel17 = MakeLayout(kCommon, kExternalLevels);
// The ids run enable, disable while the sub-indices run disable, enable. Pairing them by position
// would swap the two resistances.
constexpr auto kLevel34 =
    MakeLayout(kCommon, JoinRows(kExternalLevels, {
                                                      Ohms(0x1B0004).Sub(4).Keys("Thermistor_Enable_Resistance"),
                                                      Ohms(0x1B0005).Sub(3).Keys("Thermistor_Disable_Resistance"),
                                                      Ohms(0x1B0006).Sub(5).Keys("Thermistor_Configuration_Option"),
                                                  }));

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {17, kLevel17}, {34, kLevel34}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace amplifier_temperature_data
}  // namespace

CAmplifierTemperatureData::CAmplifierTemperatureData() : CParameterData(amplifier_temperature_data::kTables) {}
