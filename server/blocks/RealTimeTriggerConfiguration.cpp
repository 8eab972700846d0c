/*
 * Declares two bit-field ids over one shared configuration word and passes the tables to the base.
 */
#include "server/blocks/RealTimeTriggerConfiguration.h"

#include "server/params/ParameterTables.h"

namespace {
namespace real_time_trigger_configuration {

using B = CRealTimeTriggerConfiguration;

constexpr MemberDecl kMembers[] = {
    {0x600000, wire::kU16, wire::kBitField, Member<&B::configuration>},
    {0x600001, wire::kU16, wire::kBitField, Member<&B::configuration>},
};

// Object 0 with sub-index 0 stands for having no address on the drive. Only 0x600000 gets a row;
// 0x600001 is known through kMembers alone.
constexpr auto kLevel27 = MakeLayout(Row().Access(3), {Row(0x600000).Object(0, 0).Sub(0)});

constexpr LayoutLevel kLevels[] = {{27, kLevel27}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace real_time_trigger_configuration
}  // namespace

CRealTimeTriggerConfiguration::CRealTimeTriggerConfiguration()
    : CParameterData(real_time_trigger_configuration::kTables)
{
}
