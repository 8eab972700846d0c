// The drive's current loop control block and the commutation block of its
// oldest firmware.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace commutation_blocks {

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> widths;
    for (const std::vector<std::uint8_t>& part : parts)
        widths.insert(widths.end(), part.begin(), part.end());
    return widths;
}

std::vector<CatalogBlock> MakeCommutationBlocks()
{
    // Current loop control. The oldest firmware: two gains, the torque and
    // flux target offsets, the peak current with its hold time, the
    // continuous current and the fold-back time, all 16 bits. From level 3
    // the flux offset is gone, two 32-bit flux reference gains follow the
    // currents, and the motor and commutation settings follow them: pole
    // pairs, rated and no-load currents, line frequency, base and
    // field-weakening speeds, motor type, auxiliary commutation mode,
    // encoder direction and synchronization mode (16 bits each), the 32-bit
    // counts per electrical cycle, then eighteen 16-bit synchronization,
    // adjustment, mask and hall angle words. Level 14 adds phase detection,
    // 25 the phase offset, 31 current limiting (16 bits each) and 50 the
    // 32-bit torque-at-command window; 28 drops the pole pairs.
    const std::vector<std::uint8_t> currents = {2, 2, 2, 2, 2, 2, 2};
    const std::vector<std::uint8_t> fluxGains = {4, 4};
    const std::vector<std::uint8_t> polePairs = {2};
    const std::vector<std::uint8_t> motor = {2, 2, 2, 2, 2, 2, 2, 2, 2};  // rated current .. synchronization
    const std::vector<std::uint8_t> commutation = Join({{4}, std::vector<std::uint8_t>(18, 2)});
    const std::vector<std::uint8_t> level3 = Join({currents, fluxGains, polePairs, motor, commutation});
    const std::vector<std::uint8_t> level14 = Join({level3, {2}});
    const std::vector<std::uint8_t> level25 = Join({level14, {2}});
    const std::vector<std::uint8_t> level28 = Join({currents, fluxGains, motor, commutation, {2, 2}});
    const std::vector<std::uint8_t> level31 = Join({level28, {2}});
    const std::vector<std::uint8_t> level50 = Join({level31, {4}});
    // What the drive holds at power-up other than 0: one pole pair, a
    // rated current of one count, base speed 2900 and field weakening from
    // 1000, 60 Hz, every hall state valid.
    const CatalogLayout::PowerUpFields start3 = {{10, 1}, {11, 1}, {14, 2900}, {15, 1000}, {30, 255}};
    const CatalogLayout::PowerUpFields start25 = {{10, 1}, {11, 1}, {13, 60}, {14, 2900}, {15, 1000}, {30, 255}};
    const CatalogLayout::PowerUpFields start28 = {{10, 1}, {12, 60}, {13, 2900}, {14, 1000}, {29, 255}};
    CatalogBlock currentLoop{0x34,
                             0x2034,
                             true,
                             {{1, 2, std::vector<std::uint8_t>(8, 2)},
                              {3, 13, level3, false, start3},
                              {14, 24, level14, false, start3},
                              {25, 27, level25, false, start25},
                              {28, 30, level28, false, start28},
                              {31, 49, level31, false, start28},
                              {50, 54, level50, false, start28}}};

    // Commutation parameters, levels 1 and 2 only: commutation mode,
    // auxiliary mode, feedback polarity, synchronization mode, fault
    // recovery mode and rotation direction (16 bits), the 32-bit counts per
    // electrical cycle, then eighteen 16-bit words: synchronization angles,
    // limits, adjustments, the hall state mask and eight hall angles. At
    // power-up commutation mode 1, rotation direction 1, every hall state
    // valid.
    const std::vector<std::uint8_t> commutationWords =
        Join({std::vector<std::uint8_t>(6, 2), {4}, std::vector<std::uint8_t>(18, 2)});
    CatalogBlock commutationBlock{0x35, 0x2035, true, {{1, 2, commutationWords, false, {{1, 1}, {6, 1}, {17, 255}}}}};

    return {currentLoop, commutationBlock};
}

}  // namespace commutation_blocks
}  // namespace

const std::vector<CatalogBlock>& CommutationBlocks()
{
    static const std::vector<CatalogBlock> table = commutation_blocks::MakeCommutationBlocks();
    return table;
}

}  // namespace drivesim
