// The sets the drive keeps in non-volatile memory, each sealed by a CRC word
// at its end on the firmware that checks it: encoder data, motor data, user
// units, the set-up software's data and the second motor set.

#include <cstring>
#include <string>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace stored_set_blocks {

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
        CatalogLayout(1, 2, {4, 4}),          CatalogLayout(3, 6, level3),
        CatalogLayout(7, 50, level7, true),   CatalogLayout(51, 51, level51, true),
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

using Fields = std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>>;

CatalogLayout WithBytes(CatalogLayout layout, Fields fields);

std::vector<CatalogLayout> MotorData2Layouts()
{
    // Three unit texts, feedback device and commutation type, four
    // synchronization counts, four phase-angle words and sixty signal
    // selections (halls, encoders, index, motor phases); the oldest firmware
    // has one selection less. Then the index count and the maximum motor
    // temperature. From level 2 seven texts and twelve words the drive keeps
    // for itself; from 7 the last word gives way to the CRC word; from 21
    // twenty-four auxiliary encoder selections, five texts and eleven words;
    // from 36 six texts and nine words; from 53 the two resolver words, six
    // texts, six words and the version word before the CRC word.
    const auto head = Concat({{kText, kText, kText, 2, 2}, Repeat(4, 4), Repeat(4, 2)});
    const auto level1 = Concat({head, Repeat(59, 2), {2, 4}});
    const auto level2 = Concat({level1, Repeat(7, kText), Repeat(12, 2)});
    const auto level7 = Concat({level1, Repeat(7, kText), Repeat(11, 2), {2}});
    const auto signals = Concat({head, Repeat(60, 2), {2, 4}, Repeat(24, 2)});
    const auto level21 = Concat({signals, Repeat(5, kText), Repeat(11, 2), {2}});
    const auto level36 = Concat({signals, Repeat(6, kText), Repeat(9, 2), {2}});
    const auto level53 = Concat({signals, {2, 2}, Repeat(6, kText), Repeat(6, 2), {2, 2}});

    // The factory set: torque constant in newton metres per ampere (middle
    // dot 0xB7), speed in RPM, commutation type 1, the phase-angle errors
    // and adjustments 3640 and 1820, one index pulse, 100 degrees (IEEE
    // single bits) and, from level 53, one resolver cycle per revolution.
    const Fields units = {{1, {'N', 0xB7, 'm', '/', 'A'}}, {3, {'R', 'P', 'M'}}};
    const CatalogLayout::PowerUpFields phases = {{5, 1}, {10, 3640}, {11, 1820}, {12, 3640}, {13, 1820}};
    auto factory = [&](std::uint8_t indexSub, std::initializer_list<std::pair<std::uint8_t, std::uint32_t>> more) {
        CatalogLayout::PowerUpFields fields = phases;
        fields.push_back({indexSub, 1});
        fields.push_back({static_cast<std::uint8_t>(indexSub + 1), 0x42C80000});
        fields.insert(fields.end(), more);
        return fields;
    };
    return {
        WithBytes(CatalogLayout(1, 1, level1, false, factory(73, {})), units),
        WithBytes(CatalogLayout(2, 6, level2, false, factory(73, {})), units),
        WithBytes(CatalogLayout(7, 20, level7, true, factory(73, {})), units),
        WithBytes(CatalogLayout(21, 35, level21, true, factory(74, {})), units),
        WithBytes(CatalogLayout(36, 52, level36, true, factory(74, {})), units),
        WithBytes(CatalogLayout(53, 54, level53, true, factory(74, {{100, 1}})), units),
    };
}

std::vector<std::uint8_t> DoubleBytes(double value)
{
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

std::vector<std::uint8_t> TextBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Factory content at sub-indices first, first + 1, ...
void AddDoubles(Fields& fields, std::uint8_t first, std::size_t count, double value)
{
    for (std::size_t i = 0; i < count; ++i)
        fields.emplace_back(static_cast<std::uint8_t>(first + i), DoubleBytes(value));
}

CatalogLayout WithBytes(CatalogLayout layout, Fields fields)
{
    layout.powerUpBytes = std::move(fields);
    return layout;
}

std::vector<CatalogLayout> UserUnitsLayouts()
{
    // Up to level 23 the base units and the custom units: eleven unit codes,
    // four load factors, two conversion codes, four named custom units with
    // their factors and two pairs of load labels; from level 3 the texts and
    // words the drive keeps for itself; from level 6 nine pre-scale factors
    // and a custom torque unit with its factor and two codes; from level 7
    // the CRC word last.
    const auto level1 =
        Concat({Repeat(11, 2), Repeat(4, 8), {2, 2, kText, 8, kText, 8, kText, 8, kText, 8}, {kText, kText}});
    const auto level3 = Concat({level1, Repeat(7, kText), {2, 2}});
    const auto level6 = Concat({level1, Repeat(9, 8), {kText, 8, 2, 2}, Repeat(3, kText), Repeat(8, 2)});
    const auto level7 = Concat({level1, Repeat(9, 8), {kText, 8, 2, 2}, Repeat(3, kText), Repeat(7, 2), {2}});
    // From level 24 the user and auxiliary units: nine unit codes, eight load
    // factors, the load labels, ten user factors, three user labels, the
    // custom switch and the coordinate system; from level 29 the three motor
    // page selections.
    const auto head24 = Concat({Repeat(9, 2), Repeat(8, 8), {kText, kText}, Repeat(10, 8), Repeat(3, kText), {2, 2}});
    const auto level24 = Concat({head24, Repeat(4, kText), Repeat(5, 2), {2}});
    const auto level29 = Concat({head24, {2, 2, 2}, Repeat(4, kText), {2, 2}, {2}});
    const auto level36 = Concat({head24, {2, 2, 2}, Repeat(5, kText), Repeat(8, 2), {2}});
    const auto level53 = Concat({head24, {2, 2, 2}, Repeat(5, kText), Repeat(7, 2), {2, 2}});

    const std::string loadLabels = "Load Distance   Load Velocity   ";
    const std::string loadLabels2 = "Ld Acceleration Load Torque     ";
    // Unit codes name the same unit-table index in both bytes.
    const CatalogLayout::PowerUpFields oldCodes = {{1, 0x101},  {2, 0x101},  {4, 0x101},  {5, 0x101},
                                                   {6, 0x202},  {7, 0x101},  {8, 0x202},  {9, 0x202},
                                                   {10, 0x101}, {11, 0x101}, {16, 0x101}, {17, 0x101}};
    Fields oldTexts = {{18, TextBytes("Minute")}, {20, TextBytes("Gram")},     {22, TextBytes("Celsius")},
                       {24, TextBytes("Count")},  {26, TextBytes(loadLabels)}, {27, TextBytes(loadLabels2)}};
    AddDoubles(oldTexts, 12, 4, 1.0);
    for (const std::uint8_t sub : {19, 21, 23, 25})
        AddDoubles(oldTexts, sub, 1, 1.0);
    Fields customTexts = oldTexts;
    AddDoubles(customTexts, 28, 9, 1.0);
    customTexts.emplace_back(37, std::vector<std::uint8_t>{0x6E, 0xB7, 0x6D});  // newton metre
    AddDoubles(customTexts, 38, 1, 1.0);
    CatalogLayout::PowerUpFields customCodes = oldCodes;
    customCodes.insert(customCodes.end(), {{39, 0x101}, {40, 0x101}});

    const CatalogLayout::PowerUpFields newCodes = {{1, 0x101}, {2, 0x101}, {3, 0x202}, {4, 0x101}, {5, 0x202},
                                                   {6, 0x202}, {7, 0x101}, {8, 0x101}, {9, 0x101}};
    Fields newTexts = {{18, TextBytes(loadLabels)},
                       {19, TextBytes(loadLabels2)},
                       {30, TextBytes("Custom Distance Custom Velocity ")},
                       {31, TextBytes("Custom Accel    Custom Torque   ")},
                       {32, TextBytes("Celsius")}};
    AddDoubles(newTexts, 10, 8, 1.0);
    AddDoubles(newTexts, 20, 10, 1.0);
    CatalogLayout::PowerUpFields pageCodes = newCodes;
    pageCodes.insert(pageCodes.end(), {{35, 2}, {36, 0x201}, {37, 2}});

    return {
        WithBytes(CatalogLayout(1, 2, level1, false, oldCodes), oldTexts),
        WithBytes(CatalogLayout(3, 5, level3, false, oldCodes), oldTexts),
        WithBytes(CatalogLayout(6, 6, level6, false, customCodes), customTexts),
        WithBytes(CatalogLayout(7, 23, level7, true, customCodes), customTexts),
        WithBytes(CatalogLayout(24, 28, level24, true, newCodes), newTexts),
        WithBytes(CatalogLayout(29, 35, level29, true, pageCodes), newTexts),
        WithBytes(CatalogLayout(36, 52, level36, true, pageCodes), newTexts),
        WithBytes(CatalogLayout(53, 54, level53, true, pageCodes), newTexts),
    };
}

std::vector<CatalogLayout> SetupDataLayouts()
{
    // Bus voltage and a second float, the configurator, commutation and
    // analog output words; from level 3 six texts and four words the drive
    // keeps for itself; from 4 the feedback availability, from 6 the
    // external brake, from 7 the CRC word last; from 10 the capture signals
    // and ten more words of the drive's; from 12 the three capture sources,
    // from 15 the halls deviation, from 21 the auxiliary encoder (presence,
    // type, line count as a double, label, polarity, index presence and
    // count), from 30 the option word, from 31 the index period, from 50 the
    // gain switch word, from 52 the absolute encoder's maker, from 54 the
    // network protocol.
    const std::vector<std::uint8_t> head = {4, 4, 2, 2, 2};
    const auto level3 = Concat({head, Repeat(6, kText), Repeat(4, 2)});
    const auto level4 = Concat({head, {2}, Repeat(6, kText), {2, 2}});
    const auto level6 = Concat({head, {2, 2}, Repeat(6, kText), {2}});
    const auto level7 = level6;
    const auto level10 = Concat({head, {2, 2}, {2, 2}, Repeat(5, kText), Repeat(4, 2), Repeat(10, 2), {2}});
    const auto level12 = Concat({head, {2, 2}, Repeat(5, 2), Repeat(5, kText), Repeat(4, 2), Repeat(7, 2), {2}});
    const auto level15 = Concat({head, {2, 2}, Repeat(5, 2), {4}, Repeat(5, kText), Repeat(4, 2), Repeat(6, 2), {2}});
    const auto aux = Concat({head, {2, 2}, Repeat(5, 2), {4}, {2, 2, 8, kText, 2, 2, 2}});
    const auto level21 = Concat({aux, Repeat(4, kText), Repeat(4, 2), Repeat(6, 2), {2}});
    const auto level30 = Concat({aux, {2}, Repeat(4, kText), Repeat(4, 2), Repeat(5, 2), {2}});
    const auto level31 = Concat({aux, {2, 2}, Repeat(4, kText), Repeat(4, 2), Repeat(4, 2), {2}});
    const auto level36 = Concat({aux, {2, 2}, Repeat(5, kText), Repeat(4, 2), {2}});
    const auto level50 = Concat({aux, {2, 2, 2}, Repeat(5, kText), Repeat(3, 2), {2}});
    const auto level52 = Concat({aux, {2, 2, 2, kText}, Repeat(4, kText), Repeat(3, 2), {2}});
    const auto level54 = Concat({aux, {2, 2, 2, kText, 2}, Repeat(4, kText), Repeat(2, 2), {2}});

    // IEEE single bits of 350.5 V and 1.0; configurator 1, analog output 1;
    // capture signals 1 and 2; no capture source (0xFFFF); halls deviation
    // 5.0 degrees; one index count per revolution.
    const CatalogLayout::PowerUpFields first = {{1, 0x43AF4000}, {2, 0x3F800000}, {3, 1}, {5, 1}};
    CatalogLayout::PowerUpFields capture = first;
    capture.insert(capture.end(), {{8, 1}, {9, 2}});
    CatalogLayout::PowerUpFields sources = capture;
    sources.insert(sources.end(), {{10, 0xFFFF}, {11, 0xFFFF}, {12, 0xFFFF}});
    CatalogLayout::PowerUpFields halls = sources;
    halls.push_back({13, 0x40A00000});
    CatalogLayout::PowerUpFields auxValues = halls;
    auxValues.push_back({20, 1});
    const Fields auxBytes = {{16, DoubleBytes(2000.0)}, {17, TextBytes("Lines / Rev")}};

    return {
        CatalogLayout(1, 2, head, false, first),
        CatalogLayout(3, 3, level3, false, first),
        CatalogLayout(4, 5, level4, false, first),
        CatalogLayout(6, 6, level6, false, first),
        CatalogLayout(7, 9, level7, true, first),
        CatalogLayout(10, 11, level10, true, capture),
        CatalogLayout(12, 14, level12, true, sources),
        CatalogLayout(15, 20, level15, true, halls),
        WithBytes(CatalogLayout(21, 29, level21, true, auxValues), auxBytes),
        WithBytes(CatalogLayout(30, 30, level30, true, auxValues), auxBytes),
        WithBytes(CatalogLayout(31, 35, level31, true, auxValues), auxBytes),
        WithBytes(CatalogLayout(36, 49, level36, true, auxValues), auxBytes),
        WithBytes(CatalogLayout(50, 51, level50, true, auxValues), auxBytes),
        WithBytes(CatalogLayout(52, 53, level52, true, auxValues), auxBytes),
        WithBytes(CatalogLayout(54, 54, level54, true, auxValues), auxBytes),
    };
}

}  // namespace stored_set_blocks
}  // namespace

std::vector<std::uint8_t> FieldIdentityImage(const CatalogLayout& layout)
{
    std::vector<std::uint8_t> image(ImageSize(layout), 0);
    const std::size_t fields = layout.fieldBytes.size();
    for (std::size_t position = 0; position < fields; ++position) {
        const auto subIndex = static_cast<std::uint8_t>(layout.firstSubIndex + position);
        const std::optional<CatalogField> field = FieldAt(layout, subIndex);
        if (!field)
            continue;
        std::vector<std::uint8_t> bytes;
        switch (field->bytes) {
        case 2: {
            const std::uint32_t word = 0x1000u + subIndex;
            bytes = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
            break;
        }
        case 4: {
            const std::uint32_t value = 0x40000000u + 256u * subIndex;
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
            break;
        }
        case 8:
            bytes = stored_set_blocks::DoubleBytes(subIndex + 0.25);
            break;
        default:
            bytes = stored_set_blocks::TextBytes("Field " + std::to_string(subIndex));
            break;
        }
        for (std::size_t i = 0; i < field->bytes && i < bytes.size(); ++i)
            image[field->offset + i] = bytes[i];
    }
    SealChecksum(layout, image);
    return image;
}

const std::vector<CatalogBlock>& StoredSetBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Encoder data.
        {0xE5, 0x20E5, true, stored_set_blocks::EncoderDataLayouts()},
        // Stored motor data.
        {0xE3, 0x20E3, true, stored_set_blocks::MotorDataLayouts()},
        // User units.
        {0xE2, 0x20E2, true, stored_set_blocks::UserUnitsLayouts()},
        // The set-up software's data.
        {0xE1, 0x20E1, true, stored_set_blocks::SetupDataLayouts()},
        // The second motor set.
        {0xE4, 0x20E4, true, stored_set_blocks::MotorData2Layouts()},
    };
    return blocks;
}

}  // namespace drivesim
