/*
 * Publishes two signed 16-bit readings as doubles through constexpr tables given to the base; the
 * layout is empty at level 25 and holds both rows from level 31.
 */
#include "server/blocks/PwmAndDirectionInputValues.h"

#include <array>

#include "server/params/ParameterTables.h"

namespace {
namespace pwm_and_direction_input_values {

using B = CPwmAndDirectionInputValues;

constexpr MemberDecl kMembers[] = {
    {0x580000, wire::kS16, wire::kDouble, Member<&B::pwmInputValue>},
    {0x580001, wire::kS16, wire::kDouble, Member<&B::pwmDutyCycle>},
};

constexpr std::array<LayoutEntry, 0> kLevel25{};
// The common row gives both values the same scale: raw 16384 is 1.0 and raw 8192 is 0.5. A signed
// 16-bit word can thus carry -2.0 up to just under 2.0.
constexpr auto kLevel31 =
    MakeLayout(Row().Object(0x201B, 0x1B).Access(1).Scale(PowerOfTwo(-14)).Unit(17), {
                                                                                         Row(0x580000),
                                                                                         Row(0x580001),
                                                                                     });

constexpr LayoutLevel kLevels[] = {{25, kLevel25}, {31, kLevel31}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace pwm_and_direction_input_values
}  // namespace

CPwmAndDirectionInputValues::CPwmAndDirectionInputValues() : CParameterData(pwm_and_direction_input_values::kTables) {}
