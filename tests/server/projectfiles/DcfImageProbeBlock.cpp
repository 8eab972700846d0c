/*
 * Declares a parameter block whose three members share object 0x208C and one block transfer, built
 * from constant tables that the constructor hands to CParameterData before it applies their single
 * layout.
 */
#include "DcfImageProbeBlock.h"

#include "server/params/ParameterTables.h"

namespace {

using T = CDcfImageProbeBlock;

constexpr MemberDecl kMembers[] = {
    {T::kFirst, 1, 1, Member<&T::first>},
    {T::kSecond, 3, 3, Member<&T::second>},
    {T::kThird, 7, 7, Member<&T::third>},
};

// Access, block transfer and section stand on the shared first row, so the member rows add only
// their keys.
constexpr auto kLayout = MakeLayout(Row().Object(0x208C, 0x79).Access(3).BlockTransfer().Section("Image Probe"),
                                    {
                                        Row(T::kFirst).Keys("First"),
                                        Row(T::kSecond).Keys("Second"),
                                        Row(T::kThird).Keys("Third"),
                                    });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = 0x40790000,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace

CDcfImageProbeBlock::CDcfImageProbeBlock() : CParameterData(kTables)
{
    ApplySectionLayout(1, true);
}
