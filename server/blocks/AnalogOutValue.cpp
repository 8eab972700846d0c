/*
 * Declares the two analog output voltages as signed 16-bit words with one layout for every feature
 * level from 1, and passes the tables to the base class.
 */
#include "server/blocks/AnalogOutValue.h"

#include "server/params/ParameterTables.h"

namespace {
namespace analog_out_value {

using B = CAnalogOutValue;

// The words are signed: a raw -8192 is -0.5 after the 2^-14 scale, and at 0.1 per volt that is -5
// V.
constexpr MemberDecl kMembers[] = {
    {0x50000, wire::kS16, wire::kDouble, Member<&B::outputOneVoltage>},
    {0x50001, wire::kS16, wire::kDouble, Member<&B::outputTwoVoltage>},
};

// Unit class 5 (0.1 per volt) with 2^-14 per count.
constexpr auto kLayout = MakeLayout(Row().Object(0x2025, 0x25).Access(1).Scale(PowerOfTwo(-14)).Unit(5).PdoMappable(),
                                    {
                                        Row(0x50000).Describe("Analog Output 1 Value"),
                                        Row(0x50001).Describe("Analog Output 2 Value"),
                                    });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace analog_out_value
}  // namespace

CAnalogOutValue::CAnalogOutValue() : CParameterData(analog_out_value::kTables) {}
