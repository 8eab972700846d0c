/*
 * Declares the single word of live input states, one layout for level 1 onward, and passes the
 * tables to the base class.
 */
#include "server/blocks/DigitalInputValue.h"

#include "server/params/ParameterTables.h"

namespace {
namespace digital_input_value {

using B = CDigitalInputValue;

constexpr MemberDecl kMembers[] = {
    {0x160000, wire::kU16, wire::kU16, Member<&B::states>},
};

// The row carries a description instead of keys and a section, and is marked as one that can be
// mapped into a PDO.
constexpr auto kLayout = MakeLayout(Row().Object(0x2023, 0x23).Access(1).Scale(1.0).Unit(1),
                                    {
                                        Row(0x160000).PdoMappable().Describe("Digital Input Value"),
                                    });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace digital_input_value
}  // namespace

CDigitalInputValue::CDigitalInputValue() : CParameterData(digital_input_value::kTables) {}
