/*
 * Declares storage for eight inputs and lets the feature level decide whether four or eight of
 * them have a layout row. The shared row holds what the inputs have in common, the two row lists
 * add the key names, and the constructor registers the tables with the base class.
 */
#include "server/blocks/CommandedInputData.h"

#include "server/blocks/ArrayMembers.h"

namespace {
namespace commanded_input_data {

using B = CCommandedInputData;

constexpr auto kMembers = ArrayMembers<&B::inputs, B::kInputCount>(0x340000, wire::kS32, wire::kDouble);

// The largest 16.16 value a signed 32-bit count holds. A value set by code
// is not checked; it saturates when packed.
constexpr double kLargestInput = 32768.0 - PowerOfTwo(-16);

// The upper limit is count 2147483647 times 2^-16; 32768 itself would need count 2147483648, one
// too many for a signed 32-bit field.
constexpr LayoutRow kCommon = Row()
                                  .Object(0x2045, 0x45)
                                  .Access(3)
                                  .Scale(PowerOfTwo(-16))
                                  .Unit(1)
                                  .Section("Commanded Input Section")
                                  .Range(0, kLargestInput);

constexpr LayoutRow kFirstFour[] = {
    Row(0x340000).Keys("Commanded_Input_One"),
    Row(0x340001).Keys("Commanded_Input_Two"),
    Row(0x340002).Keys("Commanded_Input_Three"),
    Row(0x340003).Keys("Commanded_Input_Four"),
};
constexpr LayoutRow kLastFour[] = {
    Row(0x340004).Keys("Commanded_Input_Five"),
    Row(0x340005).Keys("Commanded_Input_Six"),
    Row(0x340006).Keys("Commanded_Input_Seven"),
    Row(0x340007).Keys("Commanded_Input_Eight"),
};

constexpr auto kFourInputs = MakeLayout(kCommon, kFirstFour);
constexpr auto kEightInputs = MakeLayout(kCommon, JoinRows(kFirstFour, kLastFour));

// An entry applies until the next one begins: level 5 has four inputs, level 47 has eight. Without
// the last entry the eight would go on past level 47.
constexpr LayoutLevel kLevels[] = {{1, kFourInputs}, {6, kEightInputs}, {48, kFourInputs}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace commanded_input_data
}  // namespace

CCommandedInputData::CCommandedInputData() : CParameterData(commanded_input_data::kTables) {}
