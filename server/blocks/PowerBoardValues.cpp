/*
 * Describes the power board data to the parameter base class and derives scale factors from it.
 * The tables work as in the other blocks; the rest turns ratings and gains into factors written
 * straight into a table that BindScaleFactors attached. An update runs OnValuesUpdated, which
 * calls DeriveScaleFactors and notes the factors it could not compute. TakeUnreportedFactors hands
 * that note over later, once the store lock is released. Binding has to come before the update, or
 * no factor is written.
 */
#include "server/blocks/PowerBoardValues.h"

#include <cmath>

#include "server/params/ParameterTables.h"

namespace {
namespace power_board_values {

using B = CPowerBoardValues;

// Nearly all values are raw 16-bit or 32-bit words kept as they arrive. The output switching
// frequency is the exception: an unsigned 32-bit count on the wire, a double in memory.
constexpr MemberDecl kMembers[] = {
    {0x190000, wire::kU16, wire::kU16, Member<&B::dataStructureId>},
    {0x190001, wire::kText, wire::kText, Member<&B::name>},
    {0x190002, wire::kText, wire::kText, Member<&B::version>},
    {0x190003, wire::kText, wire::kText, Member<&B::serialNumber>},
    {0x190004, wire::kText, wire::kText, Member<&B::buildDate>},
    {0x190005, wire::kText, wire::kText, Member<&B::buildTime>},
    {0x190006, wire::kU16, wire::kU16, Member<&B::ratedBusVoltage>},
    {0x190007, wire::kU16, wire::kU16, Member<&B::busUnderVoltage>},
    {0x190008, wire::kU16, wire::kU16, Member<&B::busOverVoltage>},
    {0x190009, wire::kU32, wire::kU32, Member<&B::busVoltageMeasurementGain>},
    {0x19000A, wire::kS32, wire::kS32, Member<&B::busVoltageMeasurementOffset>},
    {0x19000B, wire::kU16, wire::kU16, Member<&B::ratedPeakCurrent>},
    {0x19000C, wire::kU16, wire::kU16, Member<&B::ratedContinuousCurrent>},
    {0x19000D, wire::kU16, wire::kU16, Member<&B::maximumPeakCurrentTime>},
    {0x19000E, wire::kU16, wire::kU16, Member<&B::maximumPeakToContinuousTime>},
    {0x19000F, wire::kU16, wire::kU16, Member<&B::overCurrentLevel>},
    {0x190010, wire::kU32, wire::kU32, Member<&B::phaseACurrentMeasurementGain>},
    {0x190011, wire::kU32, wire::kU32, Member<&B::phaseBCurrentMeasurementGain>},
    {0x190012, wire::kU32, wire::kU32, Member<&B::phaseCCurrentMeasurementGain>},
    {0x190013, wire::kU16, wire::kU16, Member<&B::currentSenseType>},
    {0x190014, wire::kU16, wire::kU16, Member<&B::maximumSwitchingFrequency>},
    {0x190015, wire::kU16, wire::kU16, Member<&B::delayTimeAtPositiveCurrent>},
    {0x190016, wire::kU16, wire::kU16, Member<&B::delayTimeAtNegativeCurrent>},
    {0x190017, wire::kU16, wire::kU16, Member<&B::positiveLowCurrentRange>},
    {0x190018, wire::kU16, wire::kU16, Member<&B::negativeLowCurrentRange>},
    {0x190019, wire::kU16, wire::kU16, Member<&B::internalShuntRegulatorMaximumFrequency>},
    {0x19001A, wire::kU16, wire::kU16, Member<&B::shuntRegulatorRatedPower>},
    {0x19001B, wire::kU16, wire::kU16, Member<&B::digitalTemperatureSensorInhibitValue>},
    {0x19001C, wire::kU16, wire::kU16, Member<&B::digitalTemperatureSensorEnableValue>},
    {0x19001D, wire::kU16, wire::kU16, Member<&B::ratedTemperature>},
    {0x19001E, wire::kU16, wire::kU16, Member<&B::analogTemperatureGainConstant>},
    {0x19001F, wire::kS16, wire::kS16, Member<&B::analogTemperatureOffsetConstant>},
    {0x190020, wire::kU16, wire::kU16, Member<&B::internalShuntResistance>},
    {0x190021, wire::kU16, wire::kU16, Member<&B::internalShuntMaximumContinuousCurrent>},
    {0x190022, wire::kU16, wire::kU16, Member<&B::shuntConfiguration>},
    {0x190023, wire::kU32, wire::kDouble, Member<&B::outputSwitchingFrequency>},
    {0x190024, wire::kU16, wire::kU16, Member<&B::cSCCF>},
    {0x190025, wire::kU16, wire::kU16, Member<&B::cSDCF>},
    {0x190026, wire::kU16, wire::kU16, Member<&B::cSRCF>},
    {0x190027, wire::kU16, wire::kU16, Member<&B::pBSDT>},
    {0x190028, wire::kU16, wire::kU16, Member<&B::pTSDT>},
    {0x190029, wire::kU16, wire::kU16, Member<&B::dCFC>},
    {0x19002A, wire::kU16, wire::kU16, Member<&B::rCFC>},
};

// Sub-indices count from 1 in id order (sub-index n + 1 for id 0x190000 | n).
constexpr LayoutRow kCommon = Row().Object(0x20D8, 0xD8).Access(3).Section("Powerboard Section");

// Where a row has two keys, the short first one is written to files and the long one is accepted
// on reading. Keys are matched against existing files, so their spelling is part of the file
// format.
constexpr LayoutRow kLayout1Rows[] = {
    Row(0x190000).Keys("Data_Structure_ID"),
    Row(0x190001).Keys("Name"),
    Row(0x190002).Keys("Version"),
    Row(0x190003).Keys("Serial_Number"),
    Row(0x190004).Keys("Build_Date"),
    Row(0x190005).Keys("Build_Time"),
    Row(0x190006).Keys("R_B_V", "Rated_Bus_Voltage"),
    Row(0x190007).Keys("B_U_V", "Bus_Under_Voltage"),
    Row(0x190008).Keys("B_O_V", "Bus_Over_Voltage"),
    Row(0x190009).Keys("B_V_M_G", "Bus_Voltage_Measurement_Gain"),
    Row(0x19000A).Keys("B_V_M_Offset", "Bus_Voltage_Measurement_Offset"),
    Row(0x19000B).Keys("R_P_C", "Rated_Peak_Current"),
    Row(0x19000C).Keys("R_C_C", "Rated_Continuous_Current"),
    Row(0x19000D).Keys("Max_P_C_T", "Maximum_Peak_Current_Time"),
    Row(0x19000E).Keys("Max_P_To_C_T", "Maximum_Peak_To_Continuous_time"),
    Row(0x19000F).Keys("O_C_Level", "Over_Current_Level"),
    Row(0x190010).Keys("C_M_G_A", "Phase_A_Current_Measurement_Gain"),
    Row(0x190011).Keys("C_M_G_B", "Phase_B_Current_Measurement_Gain"),
    Row(0x190012).Keys("C_M_G_C", "Phase_C_Current_Measurement_Gain"),
    Row(0x190013).Keys("C_S_T", "Current_Sense_Type"),
    Row(0x190014).Keys("Max_S_F", "Maximum_Switching_Frequency"),
    Row(0x190015).Keys("D_T_AT_P_C", "Delay_Time_at_Positive_Current"),
    Row(0x190016).Keys("D_T_AT_N_C", "Delay_Time_at_Negative_Current"),
    Row(0x190017).Keys("P_L_C_R", "Positive_Low_Current_Range"),
    Row(0x190018).Keys("N_L_C_R", "Negative_Low_Current_Range"),
    Row(0x190019).Keys("I_S_R_Max_F", "Internal_Shunt_Regulator_Maximum_Frequency"),
    Row(0x19001A).Keys("S_R_R_P", "Shunt_Regulator_Rated_Power"),
    Row(0x19001B).Keys("D_T_S_I", "Digital_Temperature_Sensor_Inhibit_Value"),
    Row(0x19001C).Keys("D_T_S_E", "Digital_Temperature_Sensor_Enable_Value"),
    Row(0x19001D).Keys("R_T", "Rated_Temperature"),
    Row(0x19001E).Keys("A_T_G_C", "Analog_Temperature_Gain_Constant"),
    Row(0x19001F).Keys("A_T_Offset_C", "Analog_Temperature_Offset_Constant"),
    Row(0x190020).Keys("I_S_R", "Internal_Shunt_Resistance"),
    Row(0x190021).Keys("I_S_Max_C_C", "Intneral_Shunt_Maximum_Continuous_Current"),
    // Bit 0 the internal shunt regulator, bit 1 an external shunt.
    Row(0x190022).Keys("S_C", "Shunt_Configuration").Range(0u, 3u),
    Row(0x190023).Keys("O_S_F", "Output_Switching_Frequency").Scale(PowerOfTwo(-16)),
};

// Continues the numbering of the first layout: its 36 rows end at sub-index 36, these take 37 to
// 43.
constexpr LayoutRow kLevel38Rows[] = {
    Row(0x190024).Keys("C_S_C_C_F"), Row(0x190025).Keys("C_S_D_C_F"), Row(0x190026).Keys("C_S_R_C_F"),
    Row(0x190027).Keys("P_B_S_D_T"), Row(0x190028).Keys("P_T_S_D_T"), Row(0x190029).Keys("D_C_F_C"),
    Row(0x19002A).Keys("R_C_F_C"),
};

constexpr auto kLayout1 = MakeLayout(kCommon, kLayout1Rows);
constexpr auto kLayout2 = MakeLayout(kCommon, JoinRows(kLayout1Rows, kLevel38Rows));

constexpr LayoutLevel kLevels[] = {{1, kLayout1}, {38, kLayout2}};

constexpr BlockTables kTables =
    DeclareBlock({.blockId = CPowerBoardValues::kBlockId, .members = kMembers, .levels = kLevels});

// Positions in the factor pointer array, and the factor each one names.
enum FactorSlot { kF7, kF0, kF10, kF11, kF20, kF12, kF13, kF16, kF21, kF22, kSlotCount };
// Must keep the order of FactorSlot, since a slot indexes both this array and the pointers. Slot
// kF10 is 2, and entry 2 names factor 10.
constexpr uint32_t kFactorNumber[kSlotCount] = {7, 0, 10, 11, 20, 12, 13, 16, 21, 22};

}  // namespace power_board_values
}  // namespace

CPowerBoardValues::CPowerBoardValues() : CParameterData(power_board_values::kTables) {}

CPowerBoardValues::~CPowerBoardValues() = default;

// Returns by value, so the caller's string stays as it is when the block is filled again.
std::string CPowerBoardValues::GetName() const
{
    return name;
}

// Works out the shunt bits from the other values. A maximum frequency of 0 clears both bits,
// whatever externalShunt says.
void CPowerBoardValues::DeriveShuntConfiguration(uint32_t externalShunt)
{
    if (internalShuntRegulatorMaximumFrequency == 0) {
        shuntConfiguration = 0;
        return;
    }
    // A nonzero internal resistance gives bit 0 and a nonzero externalShunt bit 1; with both the
    // result is 1 | 2 = 3.
    const uint32_t internal = internalShuntResistance != 0 ? 1 : 0;
    const uint32_t external = externalShunt != 0 ? 2 : 0;
    // With neither shunt found the previous configuration stays, unlike the zero frequency case
    // above, which resets it.
    if (internal | external)
        shuntConfiguration = internal | external;
}

// Replaces the pending set instead of adding to it: if two updates come before a take, only the
// outcome of the second is reported. The bit of kUnreportedFactor is masked out here but stays in
// underivedFactors.
void CPowerBoardValues::OnValuesUpdated()
{
    // Whoever filled the block holds the store lock here: the factors wait
    // to be reported until it is released.
    unreportedFactors = DeriveScaleFactors() & ~(1u << kUnreportedFactor);
}

// Reading clears the set, so a second call returns 0 until another update leaves factors
// underived.
uint32_t CPowerBoardValues::TakeUnreportedFactors()
{
    const uint32_t factors = unreportedFactors;
    unreportedFactors = 0;
    return factors;
}

// Keeps pointers into the caller's table, not copies. The table needs at least 23 entries, as the
// highest factor is 22, and must outlive its use here. Binding computes nothing; the factors
// change at the next derivation.
void CPowerBoardValues::BindScaleFactors(double* table)
{
    for (int slot = 0; slot < power_board_values::kSlotCount; ++slot)
        factors[slot] = table + power_board_values::kFactorNumber[slot];
}

// Recomputes the bound factors and returns a mask of those left at their old value, one bit per
// factor number.
uint32_t CPowerBoardValues::DeriveScaleFactors()
{
    // Factor 0 is the start of the table, and all slots are bound together, so this one pointer
    // stands for the whole binding.
    if (factors[power_board_values::kF0] == nullptr)
        return 0;
    // Bits go by factor number, not by slot: a rated peak current of 0 sets bit 7 (0x80), although
    // kF7 is slot 0.
    uint32_t kept = 0;
    // Writes `value` into the factor of `slot`, or keeps the factor when its
    // divisor is missing.
    auto set = [&](int slot, bool divisorValid, double value) {
        // The value has been computed by the time this runs, even for a zero divisor.
        // Floating-point division then yields infinity, and this test keeps it out of the table.
        if (divisorValid)
            *factors[slot] = value;
        else
            kept |= 1u << power_board_values::kFactorNumber[slot];
    };

    set(power_board_values::kF7, ratedPeakCurrent != 0, 0.5 / (static_cast<double>(ratedPeakCurrent) * 0.1));
    set(power_board_values::kF0, busOverVoltage != 0, 1.0 / (static_cast<double>(busOverVoltage) * 0.1 * 1.05));
    // The finite test is needed because NaN also compares unequal to 0.0. Factors 10, 11 and 20
    // must be set in this order, as each reads the one before from the table: a frequency of 20.0
    // gives 0.00005, then 0.0001, then 0.00000001.
    const bool frequencyValid = outputSwitchingFrequency != 0.0 && std::isfinite(outputSwitchingFrequency);
    set(power_board_values::kF10, frequencyValid, 1.0 / (outputSwitchingFrequency * 1000.0));
    set(power_board_values::kF11, frequencyValid, 2.0 * *factors[power_board_values::kF10]);
    set(power_board_values::kF20, frequencyValid,
        *factors[power_board_values::kF11] * *factors[power_board_values::kF11]);
    // A zero gain constant writes 0.0 to factors 12 and 13 instead of keeping them, so neither
    // ever shows up in the mask. A constant of 200 gives 1 / (200 * 0.01 * 5) = 0.1.
    const double temperatureGain = analogTemperatureGainConstant == 0
                                       ? 0.0
                                       : 1.0 / (static_cast<double>(analogTemperatureGainConstant) * 0.01 * 5.0);
    *factors[power_board_values::kF13] = temperatureGain;
    *factors[power_board_values::kF12] = temperatureGain;
    *factors[power_board_values::kF16] = static_cast<double>(analogTemperatureOffsetConstant) * 0.01;
    set(power_board_values::kF21, busVoltageMeasurementGain != 0,
        1000000.0 / static_cast<double>(busVoltageMeasurementGain));
    set(power_board_values::kF22, busVoltageMeasurementOffset != 0,
        1000000.0 / static_cast<double>(busVoltageMeasurementOffset));
    // Holds the full mask, including the bit that OnValuesUpdated drops from its own set. The
    // early return for an unbound table leaves it untouched.
    underivedFactors = kept;
    return kept;
}
