// The drive's serial-line settings, its control-loop configuration (which
// signal feeds which input of each loop), the request words of its active
// mode selection and the table of the functions its firmware offers.

#include <optional>
#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace configuration_blocks {

// Control-loop configuration codes by their number in the drive's
// documentation; every code is one 16-bit word.
using Codes = std::vector<std::uint8_t>;

// What a drive holds for a code when it leaves the factory; 0 for the rest.
std::uint32_t FactoryValue(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return 20;  // current loop from the analog input 1 path
    case 0x01:
        return 22;  // motor temperature feedback
    case 0x0D:
        return 2;  // commutation angle source
    case 0x0F:
        return 31;  // flux reference
    case 0x03:
    case 0x13:
    case 0x49:
    case 0x4A:
    case 0x14:
    case 0x15:
    case 0x16:
        return 4;
    case 0x06:
    case 0x17:
    case 0x4B:
    case 0x4C:
    case 0x18:
    case 0x19:
    case 0x1A:
        return 7;
    case 0x47:
    case 0x48:
        return 274;
    default:
        return 0;
    }
}

CatalogLayout ConfigurationLayout(std::uint32_t from, std::uint32_t to, const Codes& codes)
{
    CatalogLayout::PowerUpFields powerUp;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (const std::uint32_t value = FactoryValue(codes[i]); value != 0)
            powerUp.emplace_back(static_cast<std::uint8_t>(i + 1), value);
    return CatalogLayout(from, to, std::vector<std::uint8_t>(codes.size(), 2), false, std::move(powerUp));
}

std::vector<std::uint8_t> Words(std::size_t count)
{
    return std::vector<std::uint8_t>(count, 2);
}

Codes Joined(Codes first, const Codes& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The codes of each range of levels, in the order the block holds them.
struct LevelCodes {
    std::uint32_t from;
    std::uint32_t to;
    Codes codes;
};

const std::vector<LevelCodes>& ControlLoopCodes()
{
    static const std::vector<LevelCodes> table = [] {
        const Codes level1 = {0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
        const Codes level3 = {0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06,
                              0x0E, 0x0F, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
        const Codes level8 = {0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x10};
        const Codes level10 = Joined({0x11}, level8);
        const Codes level20 = {0x11, 0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x12, 0x10};
        const Codes sources = {0x11, 0x27, 0x0F, 0x01, 0x0E, 0x0D, 0x13, 0x14, 0x15,
                               0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E};
        const Codes level21 = Joined(sources, {0x1F, 0x20, 0x21, 0x22});
        const Codes level26 = Joined(sources, {0x23, 0x24, 0x25, 0x26});
        Codes level27 = Joined(sources, {0x41, 0x42, 0x43, 0x44});
        for (std::uint8_t code = 0x28; code <= 0x40; ++code)
            level27.push_back(code);
        const Codes level35 = Joined(level27, {0x45});
        const Codes level40 = Joined(level35, {0x46});
        Codes level48 = {0x11, 0x47, 0x48, 0x01, 0x0E};
        for (std::uint8_t code = 0x49; code <= 0x62; ++code)
            level48.push_back(code);
        Codes level52 = level48;
        level52.insert(level52.begin() + 1, 0x63);
        return std::vector<LevelCodes>{
            {1, 2, level1},    {3, 7, level3},    {8, 9, level8},    {10, 19, level10}, {20, 20, level20},
            {21, 25, level21}, {26, 26, level26}, {27, 34, level27}, {35, 39, level35}, {40, 44, level40},
            {45, 47, level35}, {48, 51, level48}, {52, 54, level52},
        };
    }();
    return table;
}

std::vector<CatalogLayout> ControlLoopConfigurationLayouts()
{
    std::vector<CatalogLayout> layouts;
    for (const LevelCodes& range : ControlLoopCodes())
        layouts.push_back(ConfigurationLayout(range.from, range.to, range.codes));
    return layouts;
}

}  // namespace configuration_blocks
}  // namespace

const std::vector<CatalogBlock>& ConfigurationBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // RS-232 and RS-485 drive address and baud-rate code.
        {0x05, 0x2005, true, {CatalogLayout(1, 54, {2, 2, 2, 2})}},
        {0xD0, 0x20D0, true, configuration_blocks::ControlLoopConfigurationLayouts()},
        // Two request words, from the firmware that selects modes by them.
        {0xD1, 0x20D1, true, {CatalogLayout(48, 54, {2, 2})}},
        // The active mode the drive runs: the mode word and command source
        // control it took from the request, then (from level 50) its mode
        // status and its parameter sets, stored inverted (all sets 0).
        {0xD3,
         0x20D3,
         false,
         {CatalogLayout(48, 49, {2, 2}), CatalogLayout(50, 54, {2, 2, 2, 2}, false, {{4, 0xFFFF}})}},
        // Functionality table, one word per entry: a flag table that grows
        // with the firmware up to level 51, then a table of support words.
        {0x8E,
         0x208E,
         false,
         {CatalogLayout(12, 13, configuration_blocks::Words(46)),
          CatalogLayout(14, 17, configuration_blocks::Words(51)),
          CatalogLayout(18, 24, configuration_blocks::Words(86)),
          CatalogLayout(25, 33, configuration_blocks::Words(96)),
          CatalogLayout(34, 48, configuration_blocks::Words(101)),
          CatalogLayout(49, 51, configuration_blocks::Words(106)),
          CatalogLayout(52, 54, configuration_blocks::Words(86))}},
    };
    return blocks;
}

std::optional<std::size_t> ControlLoopCodeOffset(std::uint32_t level, std::uint8_t code)
{
    for (const configuration_blocks::LevelCodes& range : configuration_blocks::ControlLoopCodes()) {
        if (level < range.from || level > range.to)
            continue;
        for (std::size_t i = 0; i < range.codes.size(); ++i)
            if (range.codes[i] == code)
                return 2 * i;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace drivesim
