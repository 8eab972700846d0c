// The sets the drive keeps in non-volatile memory, each sealed by a CRC word
// at its end on the firmware that checks it: encoder data and motor data.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {

constexpr std::uint8_t kText = 32;

std::vector<std::uint8_t> Repeat(std::size_t count, std::uint8_t width)
{
    return std::vector<std::uint8_t>(count, width);
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<CatalogLayout> EncoderDataLayouts()
{
    // Resolution and index offset, seven texts, the words the drive keeps
    // for itself, and from level 7 the CRC word; from 51 the resolution is
    // a float, from 52 the analog feedback scaling comes first.
    const auto level3 = Concat({{4, 4}, Repeat(7, kText), Repeat(12, 2)});
    const auto level7 = Concat({{4, 4}, Repeat(7, kText), Repeat(11, 2), {2}});
    const auto level51 = Concat({{4, 4}, Repeat(7, kText), Repeat(10, 2), {2}});
    const auto level52 = Concat({{4, 4, 4, 4}, Repeat(7, 2), Repeat(15, 2), Repeat(6, kText), {2}});
    const auto level53 = Concat({{4, 4, 4, 4}, Repeat(7, 2), Repeat(14, 2), Repeat(6, kText), {2, 2}});
    return {
        CatalogLayout(1, 2, {4, 4}),       CatalogLayout(3, 6, level3),
        CatalogLayout(7, 50, level7, true), CatalogLayout(51, 51, level51, true),
        CatalogLayout(52, 52, level52, true), CatalogLayout(53, 54, level53, true),
    };
}

std::vector<CatalogLayout> MotorDataLayouts()
{
    // Manufacturer, model, nine ratings, feedback model, pole count, hall
    // phasing, phase pair, back-EMF units; from level 3 the power and the
    // texts and words the drive keeps for itself; from level 6 the induction
    // model; from level 7 the CRC word last.
    const auto level1 = Concat({{kText, kText}, Repeat(9, 4), {kText, 4, kText, kText, kText}});
    const auto level3 = Concat({level1, {2}, Repeat(6, kText), Repeat(8, 2), Repeat(5, 2)});
    const auto level6 = Concat({level1, {2}, Repeat(6, 4), Repeat(4, 2), Repeat(5, kText), Repeat(8, 2), Repeat(5, 2)});
    const auto level36 = Concat({level1, {2}, Repeat(6, 4), Repeat(4, 2), Repeat(7, kText), Repeat(8, 2), {2, 2}});
    // The induction model as the factory leaves it: each value within the
    // range a project may hold (IEEE single bits of 0.5, and 90 percent
    // efficiency).
    const CatalogLayout::PowerUpFields inductionModel = {
        {18, 0x3F000000}, {19, 0x3F000000}, {20, 0x3F000000}, {21, 0x3F000000}, {23, 0x42B40000}};
    return {
        CatalogLayout(1, 2, level1),
        CatalogLayout(3, 5, level3),
        CatalogLayout(6, 6, level6, false, inductionModel),
        CatalogLayout(7, 35, level6, true, inductionModel),
        CatalogLayout(36, 54, level36, true, inductionModel),
    };
}

}  // namespace

const std::vector<CatalogBlock>& StoredSetBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Encoder data.
        {0xE5, 0x20E5, true, EncoderDataLayouts()},
        // Stored motor data.
        {0xE3, 0x20E3, true, MotorDataLayouts()},
    };
    return blocks;
}

}  // namespace drivesim
