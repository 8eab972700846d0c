/*
 * Declares the three time-stamp values as compile-time tables, which the constructor hands to the
 * parameter base class. All three share one object, and a level entry holds until the next one
 * starts, so levels 9 to 13 give the values an address and level 14 takes it away.
 */
#include "server/blocks/CanTimeStampParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace can_time_stamp_parameters {

using B = CCanTimeStampParameters;

constexpr MemberDecl kMembers[] = {
    {0x620000, wire::kU32, wire::kU32, Member<&B::milliseconds>},
    {0x620001, wire::kU16, wire::kU16, Member<&B::count>},
    {0x620002, wire::kU16, wire::kU16, Member<&B::selector>},
};

constexpr auto kLevel9 = MakeLayout(Row().Object(0x20EB, 0xEB).Access(3), {
                                                                              Row(0x620000).Range(0, 86400000),
                                                                              Row(0x620001).Range(0, 65535),
                                                                              Row(0x620002).Range(0, 2),
                                                                          });

// Later firmware dropped the object: one row without an address.
constexpr auto kLevel14 = MakeLayout(Row().Access(3), {Row(0x620000).Object(0, 0).Sub(0)});

// The entries for 17 and 19 repeat the layout of 14, so nothing changes at those levels.
constexpr LayoutLevel kLevels[] = {{9, kLevel9}, {14, kLevel14}, {17, kLevel14}, {19, kLevel14}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace can_time_stamp_parameters
}  // namespace

CCanTimeStampParameters::CCanTimeStampParameters() : CParameterData(can_time_stamp_parameters::kTables) {}
