/*
 * Describes one word of output states to the parameter base class through constant tables: a
 * member entry binds the id to its field, one layout puts it on its object, and the constructor
 * hands both over.
 */
#include "server/blocks/DigitalOutputValue.h"

#include "server/params/ParameterTables.h"

namespace {
namespace digital_output_value {

using B = CDigitalOutputValue;

constexpr MemberDecl kMembers[] = {
    {0x170000, wire::kU16, wire::kU16, Member<&B::states>},
};

// The row sets no Keys and no Section, unlike the blocks that have project text.
constexpr auto kLayout = MakeLayout(Row().Object(0x2024, 0x24).Access(1).Scale(1.0).Unit(1), {
                                                                                                 Row(0x170000),
                                                                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace digital_output_value
}  // namespace

CDigitalOutputValue::CDigitalOutputValue() : CParameterData(digital_output_value::kTables) {}
