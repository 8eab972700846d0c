/*
 * Maps the five voltage ids to the elements of one array and describes how their raw words become
 * volts. Two layouts, with and without input 5, alternate over the feature levels, and the
 * constructor passes the finished tables to the base class.
 */
#include "server/blocks/AnalogInputs.h"

#include "server/params/ParameterTables.h"

namespace {
namespace analog_inputs {

using B = CAnalogInputs;

// The last digit of the id is the array element, and the input number is one higher: 0xC0004 is
// element 4, input 5.
constexpr MemberDecl kMembers[] = {
    {0xC0000, wire::kS16, wire::kDouble, MemberAt<&B::inputVoltages>(0)},
    {0xC0001, wire::kS16, wire::kDouble, MemberAt<&B::inputVoltages>(1)},
    {0xC0002, wire::kS16, wire::kDouble, MemberAt<&B::inputVoltages>(2)},
    {0xC0003, wire::kS16, wire::kDouble, MemberAt<&B::inputVoltages>(3)},
    {0xC0004, wire::kS16, wire::kDouble, MemberAt<&B::inputVoltages>(4)},
};

// Unit class 4 (0.05 per volt) with 2^-14 per count.
constexpr LayoutRow kCommon = Row().Object(0x201A, 0x1A).Access(1).Scale(PowerOfTwo(-14)).Unit(4).PdoMappable();

constexpr LayoutRow kFourInputs[] = {
    Row(0xC0000).Describe("Analog Input 1 Value"),
    Row(0xC0001).Describe("Analog Input 2 Value"),
    Row(0xC0002).Describe("Analog Input 3 Value"),
    Row(0xC0003).Describe("Analog Input 4 Value"),
};
constexpr auto kLayoutA = MakeLayout(kCommon, kFourInputs);
// Built from the same four rows, so inputs 1 to 4 are described alike in both layouts and input 5
// follows them.
constexpr auto kLayoutB = MakeLayout(kCommon, JoinRows(kFourInputs, {Row(0xC0004).Describe("Analog Input 5 Value")}));

// Input 5 exists at levels 43 to 45 and at 51 only: the four-input layout
// comes back at 46 and 52.
constexpr LayoutLevel kLevels[] = {{1, kLayoutA}, {43, kLayoutB}, {46, kLayoutA}, {51, kLayoutB}, {52, kLayoutA}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace analog_inputs
}  // namespace

CAnalogInputs::CAnalogInputs() : CParameterData(analog_inputs::kTables) {}
