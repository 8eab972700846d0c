/*
 * Copies ratings between a board's values and a project header, whose fields partly differ in name
 * and signedness. Both functions that change the board let it derive its shunt configuration,
 * which needs the ratings to be in place beforehand.
 */
#include "server/projectfiles/PowerBoardHeader.h"

KdfProjectHeader PowerBoardRatings(const CPowerBoardValues& power)
{
    KdfProjectHeader ratings;
    ratings.ratedPeakCurrent = power.ratedPeakCurrent;
    ratings.ratedContinuousCurrent = power.ratedContinuousCurrent;
    ratings.busOverVoltage = power.busOverVoltage;
    ratings.busUnderVoltage = power.busUnderVoltage;
    ratings.maxSwitchingFrequency = power.maximumSwitchingFrequency;
    ratings.ratedShuntPower = power.shuntRegulatorRatedPower;
    ratings.internalShuntResistance = power.internalShuntResistance;
    // The cast pair keeps the bit pattern: -1 becomes 4294967295 here and -1 again in
    // TakePowerBoardHeader.
    ratings.internalShuntInductance = static_cast<uint32_t>(power.internalShuntInductance);
    ratings.maxShuntFrequency = power.internalShuntRegulatorMaximumFrequency;
    ratings.internalShuntMaxContinuousCurrent = power.internalShuntMaximumContinuousCurrent;
    return ratings;
}

void TakePowerBoardHeader(CPowerBoardValues& power, const KdfProjectHeader& header)
{
    power.ratedPeakCurrent = header.ratedPeakCurrent;
    power.ratedContinuousCurrent = header.ratedContinuousCurrent;
    power.busOverVoltage = header.busOverVoltage;
    power.busUnderVoltage = header.busUnderVoltage;
    power.maximumSwitchingFrequency = header.maxSwitchingFrequency;
    power.shuntRegulatorRatedPower = header.ratedShuntPower;
    power.internalShuntResistance = header.internalShuntResistance;
    power.internalShuntInductance = static_cast<int32_t>(header.internalShuntInductance);
    power.internalShuntRegulatorMaximumFrequency = header.maxShuntFrequency;
    power.internalShuntMaximumContinuousCurrent = header.internalShuntMaxContinuousCurrent;
    // Must follow the copies above, because the derivation reads the new ratings.
    power.DeriveShuntConfiguration(header.externalShunt);
    power.name = header.powerBoardName;
    power.OnValuesUpdated();
}

void SettleShuntConfiguration(CPowerBoardValues& power, uint8_t externalShunt, std::string& messages)
{
    const uint32_t read = power.shuntConfiguration;
    // An out-of-range value is dropped whole, so that 6 does not leave its bit 1 behind for the
    // derivation.
    if (read > 3)
        power.shuntConfiguration = 0;
    power.DeriveShuntConfiguration(externalShunt);
    // Without an external shunt bit 1 is cleared whatever the derivation left: 3 becomes 1, and 1
    // stays 1.
    if (externalShunt == 0)
        power.shuntConfiguration &= ~2u;
    // Built last, so that it names the final value beside the one first read.
    if (read > 3)
        messages += "Shunt_Configuration " + std::to_string(read) + " is out of range (0 to 3); " +
                    std::to_string(power.shuntConfiguration) + " is taken.\n";
}
