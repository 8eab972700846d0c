/*
 * Binds two signed 32-bit readings to one read-only drive object and states which of them each
 * feature level carries, then hands the tables to the base class.
 */
#include "server/blocks/AuxiliaryEncoderValue.h"

#include "server/params/ParameterTables.h"

namespace {
namespace auxiliary_encoder_value {

using B = CAuxiliaryEncoderValue;

constexpr MemberDecl kMembers[] = {
    {0x630000, wire::kS32, wire::kS32, Member<&B::position>},
    {0x630001, wire::kS32, wire::kS32, Member<&B::capture>},
};

constexpr LayoutRow kCommon = Row().Object(0x201E, 0x1E).Access(1);

constexpr LayoutRow kPosition[] = {Row(0x630000)};
constexpr LayoutRow kCapture[] = {Row(0x630001)};

constexpr auto kLevel28 = MakeLayout(kCommon, kPosition);
// The capture is appended after the position, so the position stays the first row; levels 28 to 49
// have no row for the capture.
constexpr auto kLevel50 = MakeLayout(kCommon, JoinRows(kPosition, kCapture));

constexpr LayoutLevel kLevels[] = {{28, kLevel28}, {50, kLevel50}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace auxiliary_encoder_value
}  // namespace

CAuxiliaryEncoderValue::CAuxiliaryEncoderValue() : CParameterData(auxiliary_encoder_value::kTables) {}
