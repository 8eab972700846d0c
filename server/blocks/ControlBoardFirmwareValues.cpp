/*
 * Lays out the version texts and numbers for five ranges of feature level and hands out copies of
 * three of the texts with their fill bytes replaced. Shared row lists are joined into one layout
 * for each starting level, and the layouts name their members by id. The three getters change the
 * stored text as they read it, so they need the same protection from concurrent use as a set.
 */
#include "server/blocks/ControlBoardFirmwareValues.h"

#include <algorithm>

#include "server/params/ParameterTables.h"

namespace {
namespace control_board_firmware_values {

using B = CControlBoardFirmwareValues;

// The order differs from that of the layouts, which find members by id. Three ids share word15:
// with 0x1234 stored, 0x2C0015 reads 0x1234, 0x2C0016 reads 0x12 and 0x2C0017 reads 0x34.
constexpr MemberDecl kMembers[] = {
    {0x2C0000, wire::kText, wire::kText, Member<&B::bootLoaderVersion>},
    {0x2C0001, wire::kText, wire::kText, Member<&B::firmwareVersion>},
    {0x2C0002, wire::kText, wire::kText, Member<&B::fpgaVersion>},
    {0x2C0003, wire::kText, wire::kText, Member<&B::text03>},
    {0x2C0004, wire::kText, wire::kText, Member<&B::text04>},
    {0x2C0014, wire::kText, wire::kText, Member<&B::microBlazeVersion>},
    {0x2C0005, wire::kU16, wire::kU16, Member<&B::word05>},
    {0x2C0007, wire::kU16, wire::kU16, Member<&B::word07>},
    {0x2C0008, wire::kU16, wire::kU16, Member<&B::word08>},
    {0x2C0009, wire::kU16, wire::kU16, Member<&B::releaseNumber>},
    {0x2C000B, wire::kU16, wire::kU16, Member<&B::variant>},
    {0x2C000C, wire::kU16, wire::kU16, Member<&B::word0C>},
    {0x2C000D, wire::kU16, wire::kU16, Member<&B::word0D>},
    {0x2C000E, wire::kU16, wire::kU16, Member<&B::word0E>},
    {0x2C000F, wire::kU16, wire::kU16, Member<&B::word0F>},
    {0x2C0010, wire::kU16, wire::kU16, Member<&B::word10>},
    {0x2C0011, wire::kU16, wire::kU16, Member<&B::word11>},
    {0x2C0012, wire::kU16, wire::kU16, Member<&B::word12>},
    {0x2C0006, wire::kU16, wire::kU16, Member<&B::word06>},
    {0x2C000A, wire::kU16, wire::kU16, Member<&B::word0A>},
    {0x2C0013, wire::kU32, wire::kU32, Member<&B::word13>},
    {0x2C0015, wire::kU16, wire::kBitField, Member<&B::word15>},
    {0x2C0016, wire::kU16, wire::kBitField, Member<&B::word15>},
    {0x2C0017, wire::kU16, wire::kBitField, Member<&B::word15>},
    {0x2C0018, wire::kU16, wire::kU16, Member<&B::word18>},
};

constexpr LayoutRow kCommon = Row().Object(0x208D, 0x8D).Access(1);

constexpr LayoutRow kVersionTexts[] = {Row(0x2C0001), Row(0x2C0000), Row(0x2C0002)};

constexpr LayoutRow kTexts03And04[] = {Row(0x2C0003), Row(0x2C0004)};

constexpr LayoutRow kWords05To12[] = {
    Row(0x2C0005), Row(0x2C0006), Row(0x2C0007), Row(0x2C0008), Row(0x2C0009), Row(0x2C000A), Row(0x2C000B),
    Row(0x2C000C), Row(0x2C000D), Row(0x2C000E), Row(0x2C000F), Row(0x2C0010), Row(0x2C0011), Row(0x2C0012),
};

// Word 13 has a row at levels 35 to 52 only; the list for level 53 leaves it out and ends with the
// same MicroBlaze text.
constexpr LayoutRow kTailLevel35[] = {Row(0x2C0013), Row(0x2C0014)};

// Word 15 once on the wire, read whole or as its two bytes.
constexpr LayoutRow kTailLevel53[] = {
    Row(0x2C0015), Row(0x2C0017).SameField().Bits(0, 7), Row(0x2C0016).SameField().Bits(8, 15), Row(0x2C0018),
    Row(0x2C0014),
};

constexpr auto kLevel10Rows = JoinRows(kVersionTexts, kWords05To12);

constexpr auto kLevel1 = MakeLayout(kCommon, kVersionTexts);
// Texts 03 and 04 have rows at levels 3 to 9 only; from level 10 the numbered words follow the
// version texts instead.
constexpr auto kLevel3 = MakeLayout(kCommon, JoinRows(kVersionTexts, kTexts03And04));
constexpr auto kLevel10 = MakeLayout(kCommon, kLevel10Rows);
constexpr auto kLevel35 = MakeLayout(kCommon, JoinRows(kLevel10Rows, kTailLevel35));
constexpr auto kLevel53 = MakeLayout(kCommon, JoinRows(kLevel10Rows, kTailLevel53));

// Level 34 uses the level 10 layout and level 52 the level 35 one. The row counts are 3, 5, 17, 19
// and 22; the last stands for 20 fields, as two of its rows are byte views of word 15.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1}, {3, kLevel3}, {10, kLevel10}, {35, kLevel35}, {53, kLevel53},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x402C0000,
    .members = kMembers,
    .levels = kLevels,
});

// A copy of a version text that ends at its first 0xFF byte for every reader
// that stops at NUL; the stored text gets the same change.
std::string EndAtFillBytes(std::string& text)
{
    // Replaces every 0xFF, not just the first, and keeps the length: "V2" followed by two 0xFF
    // bytes stays four characters, so c_str() reads as "V2" while size() is 4 and a std::string
    // comparison with "V2" is false. A second call finds nothing left to replace.
    std::replace(text.begin(), text.end(), '\xFF', '\0');
    return text;
}

}  // namespace control_board_firmware_values
}  // namespace

CControlBoardFirmwareValues::CControlBoardFirmwareValues() : CParameterData(control_board_firmware_values::kTables) {}

std::string CControlBoardFirmwareValues::GetBootLoaderVersion()
{
    return control_board_firmware_values::EndAtFillBytes(bootLoaderVersion);
}

std::string CControlBoardFirmwareValues::GetFirmwareVersion()
{
    return control_board_firmware_values::EndAtFillBytes(firmwareVersion);
}

std::string CControlBoardFirmwareValues::GetFpgaVersion()
{
    return control_board_firmware_values::EndAtFillBytes(fpgaVersion);
}
