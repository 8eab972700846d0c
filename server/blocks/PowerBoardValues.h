#pragma once

// The power board values block (block 0x19, drive object 0x20D8, section
// "Powerboard Section"): the power board's identity texts, ratings and
// calibration constants. Ten scale factors of the store's unit scaling table
// follow from its ratings; the block recomputes them whenever a reply or a
// project fills it. It also derives the shunt configuration from the shunt
// regulator data and a project's external-shunt flag.

#include <array>
#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

class CPowerBoardValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40190000;

    CPowerBoardValues();
    ~CPowerBoardValues() override;

    // The board name (id 0x190001).
    std::string GetName() const;

    // Shunt_Configuration from the internal shunt regulator's maximum
    // frequency F and resistance R: F 0 gives 0; otherwise bit 0 says that
    // the internal regulator is used (R not 0) and bit 1 that an external
    // shunt is fitted. F not 0 with neither leaves the value as it was.
    void DeriveShuntConfiguration(uint32_t externalShunt);

    // Recomputes the scale factors (DeriveScaleFactors).
    void OnValuesUpdated() override;

    // `factors` is factor 0 of the store's table of 23 scale factors, which
    // lie one after the other.
    void BindScaleFactors(double* factors);

    // Writes the ten factors from the current values. A factor whose
    // divisor is 0 (or, for the switching frequency, not a finite number)
    // keeps its previous value; the result has bit k set for each factor k
    // kept so. The analog temperature gain 0 is no such case: it sets
    // factors 12 and 13 to 0. Without bound factors nothing is written.
    uint32_t DeriveScaleFactors();
    // The result of the last derivation.
    uint32_t GetUnderivedFactors() const { return underivedFactors; }
    // The factors that the last OnValuesUpdated could not derive and that
    // no one has taken yet; the next call answers 0 until values arrive
    // again. Factor 22 is left out: its divisor, the bus voltage measurement
    // offset, is 0 by default, so it is underived on most boards.
    uint32_t TakeUnreportedFactors();
    static constexpr uint32_t kUnreportedFactor = 22;

    // Members in the order of the drive image, except where noted. Values the
    // drive fills before they mean anything start at 0.
    uint32_t dataStructureId = 0;                         // 0x190000
    std::string name = "Default";                         // 0x190001
    std::string version = "12345";                        // 0x190002
    std::string serialNumber = "11111111-11111";          // 0x190003
    std::string buildDate = "01/01/01";                   // 0x190004
    std::string buildTime = "12:12:12";                   // 0x190005
    uint32_t ratedBusVoltage = 0;                         // 0x190006
    uint32_t busUnderVoltage = 650;                       // 0x190007
    uint32_t busOverVoltage = 3850;                       // 0x190008
    uint32_t busVoltageMeasurementGain = 90367864;        // 0x190009
    int32_t busVoltageMeasurementOffset = 0;              // 0x19000A
    uint32_t ratedPeakCurrent = 300;                      // 0x19000B
    uint32_t ratedContinuousCurrent = 150;                // 0x19000C
    uint32_t maximumPeakCurrentTime = 0;                  // 0x19000D
    uint32_t maximumPeakToContinuousTime = 0;             // 0x19000E
    uint32_t overCurrentLevel = 0;                        // 0x19000F
    uint32_t phaseACurrentMeasurementGain = 0;            // 0x190010
    uint32_t phaseBCurrentMeasurementGain = 0;            // 0x190011
    uint32_t phaseCCurrentMeasurementGain = 0;            // 0x190012
    uint32_t maximumSwitchingFrequency = 20;              // 0x190014
    uint32_t delayTimeAtPositiveCurrent = 0;              // 0x190015
    uint32_t delayTimeAtNegativeCurrent = 0;              // 0x190016
    uint32_t positiveLowCurrentRange = 0;                 // 0x190017
    uint32_t negativeLowCurrentRange = 0;                 // 0x190018
    uint32_t internalShuntRegulatorMaximumFrequency = 0;  // 0x190019
    uint32_t shuntRegulatorRatedPower = 0;                // 0x19001A
    // Limits in degrees that the drive's default temperature levels (0.8
    // and 0.7 of the sensor range, about 62.8 and 52.2 degrees with the
    // default constants) keep to, until a board's own arrive.
    uint32_t digitalTemperatureSensorInhibitValue = 85;  // 0x19001B
    uint32_t digitalTemperatureSensorEnableValue = 75;   // 0x19001C
    uint32_t currentSenseType = 5;                       // 0x190013
    uint32_t ratedTemperature = 0;                       // 0x19001D
    uint32_t analogTemperatureGainConstant = 2120;       // 0x19001E
    int32_t analogTemperatureOffsetConstant = -2202;     // 0x19001F
    uint32_t internalShuntResistance = 0;                // 0x190020
    uint32_t internalShuntMaximumContinuousCurrent = 0;  // 0x190021
    uint32_t shuntConfiguration = 0;                     // 0x190022
    // No drive parameter: taken from a project's drive configuration.
    int32_t internalShuntInductance = 0;
    double outputSwitchingFrequency = 20.0;  // 0x190023, 1/65536 units on the wire
    // 0x190024 to 0x19002A, from level 38; named by their keys.
    uint32_t cSCCF = 0;
    uint32_t cSDCF = 0;
    uint32_t cSRCF = 0;
    uint32_t pBSDT = 0;
    uint32_t pTSDT = 0;
    uint32_t dCFC = 0;
    uint32_t rCFC = 0;

private:
    // Factors 7, 0, 10, 11, 20, 12, 13, 16, 21 and 22 of the store's table.
    std::array<double*, 10> factors{};
    uint32_t underivedFactors = 0;
    uint32_t unreportedFactors = 0;
};
