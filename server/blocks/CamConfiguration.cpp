/*
 * Describes five cam settings to CParameterData through a member table and two layouts, one
 * without addresses and one with them. The firmware level picks the layout, while the links from
 * id to member are the same for both.
 */
#include "server/blocks/CamConfiguration.h"

#include "server/params/ParameterTables.h"

namespace {
namespace cam_configuration {

using B = CCamConfiguration;

constexpr MemberDecl kMembers[] = {
    {0x5A0000, wire::kU16, wire::kU16, Member<&B::configuration>},
    {0x5A0001, wire::kU16, wire::kU16, Member<&B::maxTableEntries>},
    {0x5A0002, wire::kS32, wire::kS32, Member<&B::initialTablePosition>},
    {0x5A0003, wire::kS32, wire::kS32, Member<&B::moduloLength>},
    {0x5A0004, wire::kS32, wire::kS32, Member<&B::transitionTime>},
};

// Known to the firmware, not yet addressable: the one row has no object.
constexpr auto kLevel25 = MakeLayout(Row().Access(3), {Row(0x5A0000).Object(0, 0).Sub(0)});

// The zero lower limits keep negative numbers out of the signed members. maxTableEntries stops at
// 32767, about half of what its 16-bit wire type could carry.
constexpr auto kLevel37 = MakeLayout(Row().Object(0x204A, 0x4A).Access(3).Section("Cam Configuration"),
                                     {
                                         Row(0x5A0000).Keys("Cam_Configuration").Range(0, 7),
                                         Row(0x5A0001).Keys("Max_Number_Of_Table_Entries").Range(0, 32767),
                                         Row(0x5A0002).Keys("Initial_Table_Position").Range(0, 2147483647),
                                         Row(0x5A0003).Keys("Cam_Modulo_Length").Range(0, 2147483647),
                                         Row(0x5A0004).Keys("Cam_Transition_Time").Range(0, 2147483647),
                                     });

// A layout holds from its level up to the next entry, so level 36 still gets the row without an
// object.
constexpr LayoutLevel kLevels[] = {{25, kLevel25}, {37, kLevel37}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace cam_configuration
}  // namespace

CCamConfiguration::CCamConfiguration() : CParameterData(cam_configuration::kTables) {}
