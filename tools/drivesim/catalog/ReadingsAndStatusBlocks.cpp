// The drive's live readings (power bridge voltages, feedback readings,
// internal current-loop and commutation values, analog output and input
// voltages, temperatures), its voltage and temperature protection settings,
// its status history with the reset words, its program checksums and its
// firmware programming mode word: field widths in bytes, in sub-index
// order, for each range of firmware feature levels.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace readings_and_status_blocks {

using Widths = std::vector<std::uint8_t>;

// The bus voltage limits the drive starts with, in counts of 2^-14 of its
// voltage range (1.05 x the board's bus over-voltage, 94.5 V on the
// simulated board): 85 V and 70 V.
constexpr std::uint32_t kOverVoltageCounts = 14736;
constexpr std::uint32_t kUnderVoltageCounts = 12136;
// Temperature levels it starts with: the drive sensor's disable and enable
// levels 0.8 and 0.7 in counts of 2^-14, the external sensor's disable
// level 65 in 16.16, thermistor resistances 65535 ohms.
constexpr std::uint32_t kDriveDisableCounts = 13107;
constexpr std::uint32_t kDriveEnableCounts = 11468;
constexpr std::uint32_t kExternalDisableCounts = 65u << 16;
constexpr std::uint32_t kThermistorOhms = 65535;

std::vector<CatalogBlock> MakeTable()
{
    std::vector<CatalogBlock> table;

    // Power bridge: the bus voltage and the three phase voltages, a fifth
    // voltage from level 53. Read only.
    table.push_back({0x0F, 0x200F, false, {{1, 52, Widths(4, 2)}, {53, 54, Widths(5, 2)}}});
    // Feedback: primary position, fourth reading, synchronization error
    // (32 bits each), Hall state (16 bits). Read only.
    table.push_back({0x0E, 0x200E, false, {{1, 54, {4, 4, 4, 2}}}});
    // Internal current-loop test values: eight 16-bit words; internal
    // commutation values: four 32-bit words. Read only.
    table.push_back({0xFA, 0x20FA, false, {{1, 54, Widths(8, 2)}}});
    table.push_back({0xFB, 0x20FB, false, {{1, 54, Widths(4, 4)}}});
    // Analog output voltages: two 16-bit words. Read only.
    table.push_back({0x25, 0x2025, false, {{1, 54, Widths(2, 2)}}});
    // Analog input voltages: four 16-bit words, a fifth input at levels 43
    // to 45 and 51. Read only.
    table.push_back({0x1A,
                     0x201A,
                     false,
                     {{1, 42, Widths(4, 2)},
                      {43, 45, Widths(5, 2)},
                      {46, 50, Widths(4, 2)},
                      {51, 51, Widths(5, 2)},
                      {52, 54, Widths(4, 2)}}});
    // Temperatures: amplifier (16 bits) and motor (32 bits); from level 19
    // the motor temperature alone; from level 34 with the thermistor
    // resistance (16 bits). Read only.
    table.push_back({0x21, 0x2021, false, {{1, 18, {2, 4}}, {19, 33, {4}}, {34, 54, {4, 2}}}});

    // Voltage protection: over- and under-voltage limit, shunt enable
    // threshold, shunt configuration, external shunt resistance, power and
    // inductance, 16 bits each.
    table.push_back(
        {0x33,
         0x2033,
         true,
         {{1, 54, Widths(7, 2), false, {{1, kOverVoltageCounts}, {2, kUnderVoltageCounts}, {3, kOverVoltageCounts}}}}});
    // Temperature protection: the drive sensor's disable and enable levels
    // (16 bits, up to level 16), the external sensor's (32 bits), from
    // level 34 the thermistor's disable and enable resistance and option.
    table.push_back({0x54,
                     0x2054,
                     true,
                     {{1,
                       16,
                       {2, 2, 4, 4},
                       false,
                       {{1, kDriveDisableCounts}, {2, kDriveEnableCounts}, {3, kExternalDisableCounts}}},
                      {17, 33, {4, 4}, false, {{1, kExternalDisableCounts}}},
                      {34,
                       54,
                       {4, 4, 2, 2, 2},
                       false,
                       {{1, kExternalDisableCounts}, {3, kThermistorOhms}, {4, kThermistorOhms}}}}});

    // Status history: six 16-bit words, one bit per drive event. A write
    // of reset words to the history's object, or to the reset object
    // 0x2002, clears the history bits set in them and stores nothing. The
    // present status the drive reports at 0x2002 has a seventh word from
    // level 48 on.
    CatalogBlock history{0x03, 0x2003, false, {{1, 54, Widths(6, 2)}}};
    history.resetsBitsOf = 0x03;
    CatalogBlock reset{0x02, 0x2002, false, {{1, 47, Widths(6, 2)}, {48, 54, Widths(7, 2)}}};
    reset.resetsBitsOf = 0x03;
    table.push_back(history);
    table.push_back(reset);

    // Program checksums: three 16-bit words, read only.
    table.push_back({0x86, 0x2086, false, {{1, 54, Widths(3, 2)}}});
    // Firmware programming mode: one 16-bit word the drive takes.
    table.push_back({0x84, 0x2084, true, {{1, 54, {2}}}});
    return table;
}

}  // namespace readings_and_status_blocks
}  // namespace

const std::vector<CatalogBlock>& ReadingsAndStatusBlocks()
{
    static const std::vector<CatalogBlock> table = readings_and_status_blocks::MakeTable();
    return table;
}

}  // namespace drivesim
