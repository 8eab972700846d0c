#pragma once

// The settings an auto-commutation run derives from the drive before it
// moves the motor: the pole count and the samples it expects, the pace
// chosen by the link, and the generator's period and the scope's skip count
// at the drive's switching frequency.

#include <cstdint>
#include <string_view>

#include "interfaces/PellixTypes.h"

namespace qvx_motor {

enum class AutoCommPace {
    Slow,     // a 9600-baud line or Ethernet
    Network,  // SynqNet
    Normal,   // every other link
};

struct AutoCommPaceBases {
    std::uint32_t period;  // generator updates a ramp takes at 20 kHz
    std::uint32_t sample;  // generator updates between two scope samples at 20 kHz
};

// The baud text is tested first: "9600" exactly, whatever the interface.
AutoCommPace ChooseAutoCommPace(std::string_view baudRate, PELLIX_COMMUNICATION_INTERFACES link);
AutoCommPaceBases PaceBasesOf(AutoCommPace pace);

// The motor's pole count as the run takes it: 2 for commutation type 3,
// else the pole value cut toward zero as an unsigned 16-bit number.
std::uint16_t AutoCommPoleCount(double poles, std::int32_t commutationType);
// The samples the run expects, (n + 1) * 720, and the half at which the ramp turns back.
std::int32_t AutoCommExpectedSamples(std::uint16_t poles);

// A base scaled to the switching frequency (kHz): base * f / 20, cut toward
// zero, its low 32 bits; 0 for a frequency that is not a number.
std::uint32_t ScaleToSwitchingFrequency(std::uint32_t base, double switchingFrequency);

// The counts the run writes into the waveform generator. The generator
// block's rule holds its counts to 0 to 65535: a project saved after a run
// that left a larger count in the server would have it corrected to 0, and
// a project holding one is refused on reading. The slow and network paces
// need periods above that; but the ramp's pace is its slope (1/P an
// update) alone, and the counts only say which part of a period falls. So
// the period is cut to 65534 and the reversal's duty count lies above the
// period written: the waveform falls throughout.
std::uint32_t GeneratorPeriodCount(std::uint32_t period);
std::uint32_t ReversalDutyCount(std::uint32_t period);

}  // namespace qvx_motor
