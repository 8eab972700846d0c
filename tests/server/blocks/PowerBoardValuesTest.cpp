/*
 * Checks how a block of power board values turns its fields into scale factors, and how those
 * fields map to byte images and key names. A test binds an array of 23 doubles, which the block
 * writes through the bound pointer, so the expectations read the array directly. Derivation runs
 * on a direct call, through OnValuesUpdated and when a reply is unpacked, and it reports as a bit
 * mask the factors it left alone. The image test sets a firmware level first, because the image
 * length depends on it.
 */
#include "server/blocks/PowerBoardValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "BlockLevels.h"

namespace {
namespace power_board_values_test {

// The store's initial scale factors.
std::array<double, 23> InitialFactors()
{
    // The position is the factor number. Factor 7 is cut off after ten decimals, so it differs
    // from 0.5 / 30 by more than EXPECT_DOUBLE_EQ tolerates, and a match proves that the block
    // rewrote it.
    return {0.00221,     0.0,         0.05, 0.005, 0.1, 2.83333, 182.04444, 0.0166666666, 1.0,      0.0, 0.0005, 0.001,
            0.046663555, 0.046663555, 1.0,  0.2,   0.0, 8.0,     5000.0,    3000.0,       0.000001, 1.0, 0.0};
}

TEST(PowerBoardValues, FactorsFromTheDefaults)
{
    CPowerBoardValues block;
    std::array<double, 23> factors = InitialFactors();
    block.BindScaleFactors(factors.data());
    EXPECT_EQ(factors[7], 0.0166666666);  // bound, not yet derived

    // The default offset 0 leaves factor 22 as it was.
    EXPECT_EQ(block.DeriveScaleFactors(), 1u << 22);
    EXPECT_DOUBLE_EQ(factors[7], 0.5 / 30);
    EXPECT_DOUBLE_EQ(factors[0], 1 / 404.25);
    EXPECT_DOUBLE_EQ(factors[10], 0.00005);
    EXPECT_DOUBLE_EQ(factors[11], 0.0001);
    EXPECT_DOUBLE_EQ(factors[20], 0.00000001);
    EXPECT_DOUBLE_EQ(factors[12], 1.0 / 106);
    EXPECT_DOUBLE_EQ(factors[13], 1.0 / 106);
    EXPECT_DOUBLE_EQ(factors[16], -22.02);
    EXPECT_DOUBLE_EQ(factors[21], 1000000.0 / 90367864);
    EXPECT_EQ(factors[22], 0.0);
    // Factors that do not follow the power board are untouched.
    const std::array<double, 23> initial = InitialFactors();
    for (int k : {1, 2, 3, 4, 5, 6, 8, 9, 14, 15, 17, 18, 19})
        EXPECT_EQ(factors[k], initial[k]) << "factor " << k;
}

TEST(PowerBoardValues, ZeroRatingsKeepTheirFactors)
{
    CPowerBoardValues block;
    std::array<double, 23> factors{};
    // 7.5 is a marker no derivation here produces, so a kept factor can be told from one that was
    // written as 0.
    factors.fill(7.5);
    block.BindScaleFactors(factors.data());

    block.ratedPeakCurrent = 0;
    block.busOverVoltage = 0;
    block.outputSwitchingFrequency = 0.0;
    block.busVoltageMeasurementGain = 0;
    block.busVoltageMeasurementOffset = -500;
    block.analogTemperatureGainConstant = 0;
    block.OnValuesUpdated();
    // Bit n stands for factor n. Bits 12 and 13 are absent because writing 0 for a zero gain
    // counts as derived, and bit 22 because the offset -500 is a usable divisor.
    EXPECT_EQ(block.GetUnderivedFactors(), (1u << 7) | (1u << 0) | (1u << 10) | (1u << 11) | (1u << 20) | (1u << 21));
    for (int k : {7, 0, 10, 11, 20, 21})
        EXPECT_EQ(factors[k], 7.5) << "factor " << k;
    // The temperature gain 0 is a rule of its own: both factors become 0.
    EXPECT_EQ(factors[12], 0.0);
    EXPECT_EQ(factors[13], 0.0);
    EXPECT_DOUBLE_EQ(factors[22], 1000000.0 / -500);

    // A gain with the top bit set is unsigned.
    block.busVoltageMeasurementGain = 0x80000000u;
    block.ratedPeakCurrent = 200;
    // Only the over-voltage and the switching frequency are still 0, so bits 7 and 21 have left
    // the mask.
    EXPECT_EQ(block.DeriveScaleFactors(), (1u << 0) | (1u << 10) | (1u << 11) | (1u << 20));
    EXPECT_DOUBLE_EQ(factors[21], 1000000.0 / 2147483648.0);
    EXPECT_DOUBLE_EQ(factors[7], 0.5 / 20);
}

TEST(PowerBoardValues, ImagesByLevelAndFactorsFromAReply)
{
    CPowerBoardValues block;
    std::array<double, 23> factors = InitialFactors();
    block.BindScaleFactors(factors.data());
    const UnitScalingTable units;

    ApplyFirmwareLevel(block, 37);
    ByteList image = block.PackValues(CPowerBoardValues::kBlockId, units);
    ASSERT_EQ(image.size(), 234u);
    // Output_Switching_Frequency ends it: 20.0 in units of 1/65536.
    EXPECT_EQ(ByteList(image.end() - 4, image.end()), (ByteList{0x00, 0x00, 0x14, 0x00}));
    EXPECT_EQ(ByteList(image.begin() + 2, image.begin() + 9), (ByteList{'D', 'e', 'f', 'a', 'u', 'l', 't'}));

    ApplyFirmwareLevel(block, 38);
    block.rCFC = 0x1234;
    image = block.PackValues(CPowerBoardValues::kBlockId, units);
    ASSERT_EQ(image.size(), 248u);
    EXPECT_EQ(ByteList(image.end() - 2, image.end()), (ByteList{0x34, 0x12}));

    // A reply with a rated peak current of 40.0 A (offset 176) and an
    // output switching frequency of 10 kHz (offset 230) moves the factors.
    image[176] = 400 & 0xFF;
    image[177] = 400 >> 8;
    image[230] = 0;
    image[231] = 0;
    image[232] = 10;
    image[233] = 0;
    EXPECT_EQ(block.UnpackValues(image, CPowerBoardValues::kBlockId, 0, units), kBlockOk);
    EXPECT_EQ(block.ratedPeakCurrent, 400u);
    EXPECT_DOUBLE_EQ(block.outputSwitchingFrequency, 10.0);
    // No derive call is needed here, since unpacking already ran the derivation on the new fields.
    EXPECT_DOUBLE_EQ(factors[7], 0.5 / 40);
    // Halving the frequency from 20 to 10 doubles factor 10, while factor 20 goes with the inverse
    // square and grows fourfold.
    EXPECT_DOUBLE_EQ(factors[10], 0.0001);
    EXPECT_DOUBLE_EQ(factors[20], 0.00000004);
}

TEST(PowerBoardValues, ShuntConfigurationRule)
{
    struct Case {
        uint32_t frequency, resistance, external, before, expected;
    };
    // Frequency 0 forces 0 whatever else is set. Otherwise a nonzero internal resistance
    // contributes 1 and a nonzero external value 2, so 5 and 7 together give 3. With neither
    // present the earlier value stays, as the last two rows show.
    const Case cases[] = {
        {0, 5, 1, 3, 0},  {0, 0, 0, 3, 0},  {10, 5, 0, 0, 1}, {10, 0, 1, 0, 2},
        {10, 5, 7, 0, 3}, {10, 0, 0, 3, 3}, {10, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        CPowerBoardValues block;
        block.internalShuntRegulatorMaximumFrequency = c.frequency;
        block.internalShuntResistance = c.resistance;
        block.shuntConfiguration = c.before;
        block.DeriveShuntConfiguration(c.external);
        EXPECT_EQ(block.shuntConfiguration, c.expected)
            << "F " << c.frequency << " R " << c.resistance << " external " << c.external;
    }
}

TEST(PowerBoardValues, NameAndKeys)
{
    CPowerBoardValues block;
    EXPECT_EQ(block.GetName(), "Default");
    ApplyFirmwareLevel(block, 54);
    auto keys = [&](uint32_t id) {
        const KeyNames names = block.GetEntryInfo(id).keyNames;
        return std::vector<std::string_view>(names.begin(), names.end());
    };
    // The short key is written, both are read.
    EXPECT_EQ(keys(0x190006), (std::vector<std::string_view>{"R_B_V", "Rated_Bus_Voltage"}));
    // Keys are compared letter by letter, so the odd spellings here have to match the block's own
    // table exactly.
    EXPECT_EQ(keys(0x19000E)[1], "Maximum_Peak_To_Continuous_time");
    EXPECT_EQ(keys(0x190021)[1], "Intneral_Shunt_Maximum_Continuous_Current");
    EXPECT_EQ(keys(0x19002A), (std::vector<std::string_view>{"R_C_F_C"}));
    EXPECT_EQ(block.GetEntryInfo(0x190023).scale, 1.0 / 65536);
}

}  // namespace power_board_values_test
}  // namespace
