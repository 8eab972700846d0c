#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The power bridge voltages (structure index 0x07), read-only: the DC bus
// voltage and the phase voltages, which travel as fractions of the bus
// voltage. After every answer the block derives the factor of unit class 3
// (1 / bus voltage, 0 for a bus voltage of 0) into the store's scale cell
// that BindScaleFactor names.
class CPowerBridge : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40070000;

    CPowerBridge();

    // `factor` is the store's unit class 3 cell; null detaches it.
    void BindScaleFactor(double* factor) { unitClassThreeFactor = factor; }
    void OnValuesUpdated() override;

    double busVoltage = 0.0;     // 0x70000
    double phaseCVoltage = 0.0;  // 0x70003
    double phaseBVoltage = 0.0;  // 0x70002
    double phaseAVoltage = 0.0;  // 0x70001
    double fifthVoltage = 0.0;   // 0x70004, from level 53

private:
    double* unitClassThreeFactor = nullptr;
};
