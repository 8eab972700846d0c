/*
 * Describes which functions a drive supports in two forms, and converts one into the other. Up to
 * level 49 the layouts carry one 16-bit flag per id; from level 52 they carry packed words, where
 * many ids show bits of the same word. Keys, members and layout rows are generated at compile time
 * from the id number, so the id arithmetic, the name tables and the row counts must agree.
 * PackSupportWords works at run time: it reads the flags and fills the words from them.
 */
#include "server/blocks/FunctionalityIdValues.h"

#include <array>
#include <string_view>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {
namespace functionality_id_values {

using B = CFunctionalityIdValues;

// The low 16 bits are free for the number n of an id, so kId | n is the full id; 0x4E0086 has n =
// 0x086.
constexpr uint32_t kId = 0x4E0000;
constexpr uint32_t kFirstWordId = 0x06A;  // W1, whole
constexpr uint32_t kLastFlagId = 0x069;
constexpr uint32_t kFirstGroupId = 0x08C;  // group 1, support data word
// Each group takes 5 ids for its support word, then 17 for the inputs word and 17 for the outputs
// word (the whole word and its 16 bits). 28 groups of 39 ids run from 0x08C to 0x4CF.
constexpr uint32_t kIdsPerGroup = 39;
constexpr uint32_t kLastGroupId = 0x4CF;
constexpr uint32_t kLevel52BitId = 0x086;  // W2 bit 10 at level 52
constexpr uint32_t kLevel53BitId = 0x4D0;  // W2 bit 10 from level 53
constexpr uint32_t kIdCount = 0x4D1;

// ---- Keys ----------------------------------------------------------------

constexpr std::string_view kFunctionNames[B::kFunctionCount] = {
    "Step",
    "Dir",
    "Aux_Encoder_A",
    "Aux_Encoder_B",
    "Aux_Encoder_I",
    "Capture_1",
    "Capture_2",
    "Capture_3",
    "Hall_Velocity",
    "Encoder_Emulation",
    "Velocity_Loop",
    "Position_Loop",
    "Capture",
    "Command_Profiler",
    "S_Curve",
    "Pvt",
    "Encoder_Following",
    "Pwm_Input",
    "Pwm_Dir_Input",
    "Thermistor",
    "Motion_Engine",
};
constexpr std::string_view kFlagSuffixes[5] = {
    "_Supported", "_Pdi_Consumed", "_Resource_Consumed", "_Resource_Required", "_Resource_Shared",
};

// The flag keys, function name and suffix joined, kept in one static text.
struct FlagKeyText {
    // The keys lie end to end with no separator or terminator, so a key can be read only with its
    // start and length. Text beyond 4096 characters would stop the build, since the array is
    // filled during constant evaluation.
    std::array<char, 4096> text{};
    std::array<uint32_t, B::kFlagCount> start{};
    std::array<uint32_t, B::kFlagCount> length{};
};

consteval FlagKeyText BuildFlagKeys()
{
    FlagKeyText keys;
    uint32_t at = 0;
    auto add = [&](uint32_t n, std::string_view first, std::string_view second) {
        keys.start[n] = at;
        for (char c : first)
            keys.text[at++] = c;
        for (char c : second)
            keys.text[at++] = c;
        keys.length[n] = at - keys.start[n];
    };
    add(0, "Functionality_Structure_ID", "");
    for (uint32_t n = 1; n < B::kFlagCount; ++n) {
        // Id 0 is the structure id, so flag ids start at 1 with five per function. For n = 18, 17
        // / 5 = 3 picks Aux_Encoder_B and 17 % 5 = 2 picks the third suffix. The order of both
        // name tables therefore fixes the ids.
        const uint32_t function = (n - 1) / 5;
        const uint32_t flag = (n - 1) % 5;
        // This key differs from what joining name and suffix would give, so it is spelled out in
        // full.
        if (function == B::AuxEncoderB && flag == B::ResourceConsumed)
            add(n, "Aux_Encoder_B_Resouce_Consumed", "");
        else
            add(n, kFunctionNames[function], kFlagSuffixes[flag]);
    }
    return keys;
}

constexpr FlagKeyText kFlagKeys = BuildFlagKeys();

constexpr std::string_view FlagKey(uint32_t n)
{
    // The view points into the static kFlagKeys, so it stays valid for the whole run of the
    // program.
    return {kFlagKeys.text.data() + kFlagKeys.start[n], kFlagKeys.length[n]};
}

// Support data, consumed inputs and consumed outputs keys of groups 1 to 28.
constexpr std::string_view kGroupKeys[28][3] = {
    {"Step_And_Direction_Support_Data", "Step_And_Direction_Consumed_Hardware_Inputs",
     "Step_And_Direction_Consumed_Hardware_Outputs"},
    {"Aux_Encoder_Support_Data", "Aux_Encoder_Consumed_Hardware_Inputs", "Aux_Encoder_Consumed_Hardware_Outputs"},
    {"Aux_Encoder_Index_Support_Data", "Aux_Enocder_Index_Consumed_Hardware_Inputs",
     "Aux_Encoder_Index_Consumed_Hardware_Outputs"},
    {"Capture_Unit_Support_Data", "Capture_Unit_Consumed_Hardware_Inputs", "Capture_Unit_Consumed_Hardware_Outputs"},
    {"Capture_1_Support_Data", "Capture_1_Consumed_Hardware_Inputs", "Capture_1_Consumed_Hardware_Outputs"},
    {"Capture_2_Support_Data", "Capture_2_Consumed_Hardware_Inputs", "Capture_2_Consumed_Hardware_Outputs"},
    {"Capture_3_Support_Data", "Capture_3_consumed_Hardware_Inputs", "Capture_3_Consumed_Hardware_Outputs"},
    {"PWM_Input_Support_data", "PWM_Input_Consumed_Hardware_Inputs", "PWM_Input_Consumed_Hardware_Outputs"},
    {"PWM_Direction_Support_Data", "PWM_Direction_Consumed_Hardware_Inputs", "PWM_Direction_Consumed_Hardware_Outputs"},
    {"Hall_Velocity_Support_Data", "Hall_Velocity_Consumed_Hardware_Inputs", "Hall_Velocity_Consumed_Hardware_Outputs"},
    {"Encoder_Emulation_Support_Data", "Encoder_Emulation_Consumed_Hardware_Inputs",
     "Encoder_Emulation_Consumed_Hardware_Outputs"},
    {"KYIO_Channel_Support_Data", "KYIO_Channel_Consumed_Hardware_Inputs", "KYIO_Channel_Consumed_Hardware_Outputs"},
    {"KY_Digital_Inputs_Bank_1_Support_Data", "KY_Digital_Input_Bank_1_Consumed_Hardware_Inputs",
     "KY_Digital_Input_Bank_1_Consumed_Hardware_Outputs"},
    {"KY_Digital_Input_Bank_2_Support_Data", "KY_Digital_Input_Bank_2_Consumed_Hardware_Inputs",
     "KY_Digital_Input_Bank_2_Consumed_Hardware_Outputs"},
    {"KY_Digital_Input_Bank_3_Support_Data", "KY_Digital_Input_Bank_3_Consumed_Hardware_Inputs",
     "KY_Digital_Input_Bank_3_Consumed_Hardware_Outputs"},
    {"KY_Digital_Input_Bank_4_Support_Data", "KY_Digital_Input_Bank_4_Consumed_Hardware_Inputs",
     "KY_Digital_Input_Bank_4_Consumed_Hardware_Outputs"},
    {"KY_Digital_Output_Bank_1_Support_Data", "KY_Digital_Output_Bank_1_Consumed_Hardware_Inputs",
     "KY_Digital_Output_Bank_1_Consumed_Hardware_Outputs"},
    {"KY_Digital_Output_Bank_2_Support_Data", "KY_Digital_Output_Bank_2_Consumed_Hardware_Inputs",
     "KY_Digital_Output_Bank_2_Consumed_Hardware_Outputs"},
    {"KY_Digital_Output_Bank_3_Support_Data", "KY_Digital_Output_Bank_3_Consumed_Hardware_Inputs",
     "KY_Digital_Output_Bank_3_Consumed_Hardware_Outputs"},
    {"KY_Digital_Output_Bank_4_Support_Data", "KY_Digital_Output_Bank_4_Consumed_Hardware_Inputs",
     "KY_Digital_Output_Bank_4_Consumed_Hardware_Outputs"},
    {"KY_ADC_Bank_1_Support_Data", "KY_ADC_Bank_1_Consumed_Hardware_Inputs", "KY_ADC_Bank_1_Consumed_Hardware_Outputs"},
    {"KY_ADC_Bank_2_Support_Data", "KY_ADC_Bank_2_Consumed_Digital_Inputs", "KY_ADC_Bank_2_Consumed_Digital_Outputs"},
    {"KY_ADC_Bank_3_Support_Data", "KY_ADC_Bank_3_Consumed_Hardware_Inputs", "KY_ADC_Bank_3_Consumed_Hardware_Outputs"},
    {"KY_ADC_Bank_4_Support_Data", "KY_ADC_Bank_4_Consumed_Hardware_Inputs", "KY_ADC_Bank_4_Consumed_Hardware_Outputs"},
    {"KY_DAC_Bank_1_Support_Data", "KY_DAC_Bank_1_Consumed_Hardware_Inputs", "KY_DAC_Bank_1_Consumed_Hardware_Outputs"},
    {"KY_DAC_Bank_2_Support_Data", "KY_DAC_Bank_2_Consumed_Hardware_Inputs", "KY_DAC_Bank_2_Consumed_Hardware_Outputs"},
    {"KY_DAC_Bank_3_Support_Data", "KY_DAC_Bank_3_Consumed_Hardware_Inputs", "KY_DAC_Bank_3_Consumed_Hardware_Outputs"},
    {"KY_DAC_Bank_4_Support_Data", "KY_DAC_Bank_4_Consumed_Hardware_Inputs", "KY_DAC_Bank_4_Consumed_Hardware_Outputs"},
};

// Key of word Ws.
constexpr std::string_view WordKey(uint32_t s)
{
    if (s == 1)
        return "Supported_Firmware_Functionality_1";
    if (s == 2)
        return "Supported_Firmware_Functionality_2";
    // Words 3 to 86 come in threes: s / 3 - 1 is the row and s % 3 the column. Word 86 gives row
    // 27, column 2, the outputs key of the last group. Word 0 has no key and must not be passed.
    return kGroupKeys[s / 3 - 1][s % 3];
}

// ---- Word table ids --------------------------------------------------------

// The word (s from 1 to 86) and bits that a word-table id shows.
struct WordView {
    uint32_t word;
    uint32_t first;
    uint32_t last;
};

// Maps an id number from 0x06A to 0x4D0 to its word and bits. The value 16 in first and last
// stands for the whole word, as single bits end at 15. For n = 0x095 the offset from 0x08C is 9,
// so g = 1 and o = 9 give word 4, bit 3.
constexpr WordView WordViewOf(uint32_t n)
{
    constexpr uint32_t kWhole = 16;
    // Tested before the ranges, because the group arithmetic would put 0x4D0 in a 29th group and
    // so in word 87, past the last one.
    if (n == kLevel53BitId)
        return {2, 10, 10};
    if (n == 0x06A)
        return {1, kWhole, kWhole};
    if (n < 0x07B)
        return {1, n - 0x06B, n - 0x06B};
    if (n == 0x07B)
        return {2, kWhole, kWhole};
    if (n < kFirstGroupId)
        return {2, n - 0x07C, n - 0x07C};
    const uint32_t g = (n - kFirstGroupId) / kIdsPerGroup + 1;
    const uint32_t o = (n - kFirstGroupId) % kIdsPerGroup;
    switch (o) {
    case 0:
        return {3 * g, kWhole, kWhole};
    case 1:
        return {3 * g, 0, 0};  // supported
    case 2:
        return {3 * g, 1, 4};  // resources required
    case 3:
        return {3 * g, 5, 8};
    case 4:
        return {3 * g, 9, 15};  // consumed field
    case 5:
        return {3 * g + 1, kWhole, kWhole};
    case 22:
        return {3 * g + 2, kWhole, kWhole};
    default:
        // Offsets 6 to 21 are bits 0 to 15 of the inputs word, and 23 to 38 are bits 0 to 15 of
        // the outputs word.
        return o < 22 ? WordView{3 * g + 1, o - 6, o - 6} : WordView{3 * g + 2, o - 23, o - 23};
    }
}

// ---- Members ---------------------------------------------------------------

consteval MemberDecl MemberOfId(uint32_t n)
{
    // A flag id has an array element to itself, but word ids share theirs: 0x07B to 0x08B and
    // 0x4D0 all bind to words[1]. Words count from 1 and the array from 0, hence the - 1.
    if (n <= kLastFlagId)
        return MemberDecl(kId | n, wire::kU16, wire::kU16, MemberAt<&B::flags>(n));
    return MemberDecl(kId | n, wire::kU16, wire::kBitField, MemberAt<&B::words>(WordViewOf(n).word - 1));
}

template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> AllMembers(std::index_sequence<I...>)
{
    return {MemberOfId(static_cast<uint32_t>(I))...};
}

// Holds a member for every number from 0 to 0x4D0 in ascending order, including both ids of W2 bit
// 10; the layouts decide which of them a level uses.
constexpr auto kMembers = AllMembers(std::make_index_sequence<kIdCount>());

// ---- Layouts ---------------------------------------------------------------

constexpr LayoutRow kCommon = Row().Object(0x208E, 0x8E).Access(1).Section("Functionality ID Values");

// Whether the flag-table layout of `level` carries id n, and its sub-index
// there: from level 25 the PWM functions (and from 34 Thermistor) follow
// Capture_3, and Hall_Velocity and the functions after it move up.
constexpr bool FlagCarried(uint32_t level, uint32_t n)
{
    // The limits fall on function ends, as function f has ids 5f + 1 to 5f + 5. 0x2D is the last
    // flag of Hall_Velocity, 0x32 of Encoder_Emulation, 0x55 of Encoder_Following, 0x5F of
    // Pwm_Dir_Input and 0x64 of Thermistor.
    if (n <= 0x2D)
        return level >= 12;
    if (n <= 0x32)
        return level >= 14;
    if (n <= 0x55)
        return level >= 18;
    if (n <= 0x5F)
        return level >= 25;
    if (n <= 0x64)
        return level >= 34;
    return level >= 49;
}

constexpr uint32_t FlagSubIndex(uint32_t level, uint32_t n)
{
    // Sub-indices start at 1, hence n + 1 wherever nothing has moved. Id 0x29, the first of
    // Hall_Velocity, has sub-index 42 at level 18, 52 at level 25 (ten PWM flags before it) and 57
    // at level 34 (five Thermistor flags more). The PWM flags themselves start at 0x56 - 0x2C =
    // 42.
    if (level < 25 || n <= 0x28 || n >= 0x65)
        return n + 1;
    if (n >= 0x56)
        return n - 0x2C;
    return n + (level >= 34 ? 16 : 11);
}

constexpr bool IsSupportedFlag(uint32_t n)
{
    // The test n >= 1 keeps out the structure id: for n = 0 the unsigned n - 1 wraps to
    // 4294967295, which is divisible by 5 and would pass as a supported flag.
    return n >= 1 && n <= kLastFlagId && (n - 1) % 5 == 0;
}

template <std::size_t N>
consteval std::array<LayoutRow, N> FlagRows(uint32_t level)
{
    // N must equal the number of ids FlagCarried accepts for the level, and both directions are
    // checked. Rows follow the ids, so from level 25 their sub-indices do not ascend.
    std::array<LayoutRow, N> rows{};
    std::size_t i = 0;
    for (uint32_t n = 0; n <= kLastFlagId; ++n) {
        if (!FlagCarried(level, n))
            continue;
        if (i == N)
            table_detail::TableError("more flag rows than the layout holds");
        rows[i++] = Row(kId | n).Sub(FlagSubIndex(level, n)).Keys(FlagKey(n)).Range(0, IsSupportedFlag(n) ? 1 : 65535);
    }
    if (i != N)
        table_detail::TableError("fewer flag rows than the layout holds");
    return rows;
}

// Every word-table id with its word's sub-index, bits and key, in ascending
// id order; W2 bit 10 is id 0x086 at level 52 and id 0x4D0 from level 53.
consteval std::array<LayoutRow, kLastGroupId - kFirstWordId + 1> WordRows(bool level53)
{
    std::array<LayoutRow, kLastGroupId - kFirstWordId + 1> rows{};
    std::size_t i = 0;
    for (uint32_t n = kFirstWordId; n <= kLevel53BitId; ++n) {
        // The loop visits 1127 ids and skips the one that belongs to the other layout, which
        // leaves exactly the 1126 rows of the array. At level 53 the bit's row comes last,
        // although it shows word 2.
        if (n == (level53 ? kLevel52BitId : kLevel53BitId))
            continue;
        const WordView v = WordViewOf(n);
        rows[i++] = Row(kId | n).Sub(v.word).Bits(v.first, v.last).Keys(WordKey(v.word)).Range(0, 65535);
    }
    return rows;
}

// Level 10 names the structure id without an address: no table there.
constexpr auto kLayout10 = MakeLayout(Row().Access(1), {Row(kId).Object(0, 0).Sub(0).Keys("").Range(0, 65535)});
// The row counts are running totals: 46 ids at level 12, then 5 more for level 14, 35 for 18, 10
// for 25, 5 for 34 and 5 for 49.
constexpr auto kLayout12 = MakeLayout(kCommon, FlagRows<46>(12));
constexpr auto kLayout14 = MakeLayout(kCommon, FlagRows<51>(14));
constexpr auto kLayout18 = MakeLayout(kCommon, FlagRows<86>(18));
constexpr auto kLayout25 = MakeLayout(kCommon, FlagRows<96>(25));
constexpr auto kLayout34 = MakeLayout(kCommon, FlagRows<101>(34));
constexpr auto kLayout49 = MakeLayout(kCommon, FlagRows<106>(49));
constexpr auto kLayout52 = MakeLayout(kCommon, WordRows(false));
constexpr auto kLayout53 = MakeLayout(kCommon, WordRows(true));

// A block takes the largest level not above the firmware's, so levels must ascend. Firmware of
// level 51 still uses the flags of level 49, and the words begin at 52.
constexpr LayoutLevel kLevels[] = {
    {10, kLayout10}, {12, kLayout12}, {14, kLayout14}, {18, kLayout18}, {25, kLayout25},
    {34, kLayout34}, {49, kLayout49}, {52, kLayout52}, {53, kLayout53},
};

constexpr BlockTables kTables =
    DeclareBlock({.blockId = CFunctionalityIdValues::kBlockId, .members = kMembers, .levels = kLevels});

// A support data word: supported in bit 0, resources required in bits 1-4,
// the consumed field in bits 9-15; bits 5-8 stay 0.
constexpr uint32_t SupportData(uint32_t supported, uint32_t required, uint32_t consumed)
{
    // Each argument is masked before its shift, so an oversized value loses its high bits and
    // cannot spill into the next field. Supported 1, required 2 and consumed 3 give 0x1 | 0x4 |
    // 0x600 = 0x605.
    return (supported & 0x1) | (required & 0xF) << 1 | (consumed & 0x7F) << 9;
}

constexpr uint32_t InputsMask(uint32_t mask)
{
    return mask & 0xFFFF;
}

}  // namespace functionality_id_values
}  // namespace

CFunctionalityIdValues::CFunctionalityIdValues() : CParameterData(functionality_id_values::kTables) {}

CFunctionalityIdValues::~CFunctionalityIdValues() = default;

// Overwrites the words it assigns and leaves the others as they were, such as the outputs words
// and all from 35 up. The flags must be filled in first, and the call repeated after they change.
CFunctionalityIdValues& CFunctionalityIdValues::PackSupportWords()
{
    // Only the lowest bit of a flag counts. With just the velocity and position loops supported,
    // W1 becomes 0x1 | 0x4 = 0x5.
    auto bit = [&](Function f, uint32_t position) { return (FlagOf(f, Supported) & 0x1) << position; };
    // The capabilities the program reads from W1 and W2 (with the flags it
    // falls back on when W1 is 0): bit 0 the velocity loop, bit 14 capture.
    Word(1) = bit(VelocityLoop, 0) | bit(PositionLoop, 2) | bit(CommandProfiler, 4) | bit(SCurve, 6) | bit(Pvt, 10) |
              bit(Capture, 14);
    Word(2) = bit(MotionEngine, 0) | bit(EncoderFollowing, 2) | bit(Thermistor, 8);

    // Step and direction and the auxiliary encoder groups count resources
    // consumed; the other groups put their consumed inputs there.
    auto support = [&](Function f, Flag consumed) {
        // The caller chooses which flag fills the consumed field, of which SupportData keeps 7
        // bits.
        return functionality_id_values::SupportData(FlagOf(f, Supported), FlagOf(f, ResourceRequired),
                                                    FlagOf(f, consumed));
    };
    Word(3) = support(Step, ResourceConsumed);
    // Step and direction share one group, so the inputs of both are merged: masks 0x1 and 0x2 give
    // 0x3. The support word above takes its values from Step alone.
    Word(4) = functionality_id_values::InputsMask(FlagOf(Step, PdiConsumed) | FlagOf(Dir, PdiConsumed));
    Word(6) = support(AuxEncoderA, ResourceConsumed);
    // Channels A and B are merged in the same way, while the index channel has words 9 and 10 to
    // itself.
    Word(7) = functionality_id_values::InputsMask(FlagOf(AuxEncoderA, PdiConsumed) | FlagOf(AuxEncoderB, PdiConsumed));
    Word(9) = support(AuxEncoderI, ResourceConsumed);
    Word(10) = functionality_id_values::InputsMask(FlagOf(AuxEncoderI, PdiConsumed));
    // The capture unit word follows capture 1.
    Word(12) = support(Capture1, PdiConsumed);

    struct Group {
        uint32_t supportWord;
        Function function;
    };
    // supportWord is three times the group number in kGroupKeys: 15 is group 5, Capture_1, and 33
    // is group 11, Encoder_Emulation. A wrong pairing would put a function's data under another
    // group's key.
    constexpr Group kInputGroups[] = {
        {15, Capture1},    {18, Capture2},     {21, Capture3},         {24, PwmInput},
        {27, PwmDirInput}, {30, HallVelocity}, {33, EncoderEmulation},
    };
    for (const Group& g : kInputGroups) {
        Word(g.supportWord) = support(g.function, PdiConsumed);
        // The same flag also goes into the support word, but cut to 7 bits there; a mask of 0x180
        // shows only in this word.
        Word(g.supportWord + 1) = functionality_id_values::InputsMask(FlagOf(g.function, PdiConsumed));
    }
    return *this;
}
